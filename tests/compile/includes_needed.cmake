# cmake -DCOMMANDS=compile_commands.json -DFILE=src/x.cpp -DCOMPILER=GNU|Clang -P includes_needed.cmake
#
# Each "..." include of FILE is needed: with that one line blanked, FILE no
# longer compiles, or a function it defines is left without the declaration
# that holds the two together. FILE is compiled as the build compiles it
# (a header with the command of a source beside it that includes it), with
# -fsyntax-only, from standard input, so that nothing is written.
cmake_minimum_required(VERSION 3.21)

file(READ "${COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
get_filename_component(file_dir "${FILE}" DIRECTORY)
get_filename_component(file_name "${FILE}" NAME)

# The build's entry for FILE or, for a header, for a source in its folder
# that includes it.
set(entry "")
foreach(i RANGE ${last})
  string(JSON source GET "${commands}" ${i} file)
  if(source STREQUAL FILE)
    set(entry ${i})
    break()
  endif()
  get_filename_component(source_dir "${source}" DIRECTORY)
  if(FILE MATCHES "[.]h$" AND source_dir STREQUAL file_dir)
    file(READ "${source}" text)
    string(FIND "${text}" "#include \"${file_name}\"" at)
    if(NOT at EQUAL -1)
      set(entry ${i})
      break()
    endif()
  endif()
endforeach()
if(entry STREQUAL "")
  message(FATAL_ERROR "${FILE}: no compile command in ${COMMANDS}: the build compiles no "
    "such source, or no source beside this header includes it")
endif()
string(JSON source GET "${commands}" ${entry} file)
string(JSON directory GET "${commands}" ${entry} directory)
string(JSON command GET "${commands}" ${entry} command)
separate_arguments(words UNIX_COMMAND "${command}")

# The command without its input, its output and its dependency file.
set(compile "")
set(skip_next OFF)
foreach(word IN LISTS words)
  if(skip_next)
    set(skip_next OFF)
  elseif(word MATCHES "^-(o|MF|MT|MQ)$")
    set(skip_next ON)
  elseif(NOT word MATCHES "^-(c|MD|MMD)$" AND NOT word STREQUAL source)
    list(APPEND compile "${word}")
  endif()
endforeach()
# A function defined without a declaration in sight is a warning, counted
# below, and never an error (the build may have -Werror).
if(COMPILER STREQUAL "GNU")
  set(no_declaration -Wmissing-declarations -Wno-error=missing-declarations)
else()
  set(no_declaration -Wmissing-prototypes -Wno-error=missing-prototypes)
endif()
list(APPEND compile -fsyntax-only ${no_declaration} -iquote "${file_dir}" -x c++ -)

# Compiles what sed, given ARGN, makes of FILE; sets compiled (the
# compiler's status), undeclared (the count of definitions without a
# declaration) and output (the compiler's).
function(compile_through_sed)
  execute_process(
    COMMAND sed ${ARGN} "${FILE}"
    COMMAND ${compile}
    WORKING_DIRECTORY "${directory}"
    RESULTS_VARIABLE results
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  list(GET results 0 edited)
  if(NOT edited EQUAL 0)
    message(FATAL_ERROR "sed ${ARGN} ${FILE}: ${edited}")
  endif()
  list(GET results 1 compiled)
  string(REGEX MATCHALL "no previous (declaration|prototype)" found "${output}")
  list(LENGTH found undeclared)
  set(compiled "${compiled}" PARENT_SCOPE)
  set(undeclared ${undeclared} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The whole file first: what fails here fails for another reason than a
# missing include.
compile_through_sed(-n -e p)
if(NOT compiled EQUAL 0)
  string(REPLACE ";" " " shown "${compile}")
  message(FATAL_ERROR "${FILE} does not compile whole as the check compiles it "
    "(${compiled}):\n${shown}\n${output}")
endif()
set(whole_undeclared ${undeclared})

# Each "..." include, by its line.
file(READ "${FILE}" text)
string(LENGTH "${text}" length)
set(at 0)
set(line 0)
set(unneeded "")
set(checked 0)
while(at LESS length)
  math(EXPR line "${line} + 1")
  string(SUBSTRING "${text}" ${at} -1 rest)
  string(FIND "${rest}" "\n" end)
  if(end EQUAL -1)
    string(LENGTH "${rest}" end)
  endif()
  string(SUBSTRING "${rest}" 0 ${end} current)
  math(EXPR at "${at} + ${end} + 1")
  string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"" include "${current}")
  if(include STREQUAL "")
    continue()
  endif()
  set(header "${CMAKE_MATCH_1}")
  math(EXPR checked "${checked} + 1")
  compile_through_sed(-e "${line}s/.*//")
  if(compiled EQUAL 0 AND NOT undeclared GREATER whole_undeclared)
    string(APPEND unneeded "${FILE}:${line}: #include \"${header}\" is not needed: "
      "${file_name} compiles as well without it\n")
  endif()
endwhile()
if(unneeded)
  message(NOTICE "${unneeded}")
  message(FATAL_ERROR "${file_name} includes headers it does not use")
endif()
message(STATUS "${file_name}: each of its ${checked} \"...\" includes is needed")
