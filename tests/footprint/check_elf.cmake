# The footprint of one ELF executable, read with readelf and nm; the rules
# are in rules.cmake (check_macho.cmake reads a Mach-O one the same way).
#   cmake -DPROGRAM=path -DREFERENCE=path [-DREADELF=tool] [-DNM=tool] -P check_elf.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/rules.cmake)
use_tool(READELF readelf)
use_tool(NM nm)

# Reads <prefix>_libraries (DT_NEEDED), <prefix>_search_path (the entries of
# DT_RPATH and DT_RUNPATH), <prefix>_imports (undefined dynamic symbols,
# without versions), <prefix>_hooks ("section=bytes" for each section of
# functions run at load or exit) and <prefix>_weak (the weak and unique
# defined symbols, "symbol NAME").
function(read_executable file prefix)
  run_tool(dynamic ${READELF} -dW "${file}")
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" libraries "${dynamic}")
  list(TRANSFORM libraries REPLACE ".*\\[(.*)\\]" "\\1")
  set(search_path "")
  string(REGEX MATCHALL "\\(R(UN)?PATH\\)[^\n]*\\[[^]\n]*\\]" paths "${dynamic}")
  foreach(path IN LISTS paths)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${path}")
    # An empty entry stands for the current directory; it is named
    # "(empty)" here, as CMake drops a list's lone empty item.
    string(REPLACE ":" ";" entries "${path}")
    if(path STREQUAL "")
      set(entries "(empty)")
    endif()
    foreach(entry IN LISTS entries)
      if(entry STREQUAL "")
        set(entry "(empty)")
      endif()
      list(APPEND search_path "${entry}")
    endforeach()
  endforeach()

  run_tool(symbols ${NM} -D -u -j "${file}")
  string(REGEX REPLACE "@[^\n]*" "" symbols "${symbols}")
  string(REGEX MATCHALL "[^\n]+" imports "${symbols}")

  run_tool(sections ${READELF} -SW "${file}")
  if(NOT sections MATCHES " \\.text ")
    message(FATAL_ERROR "${READELF} -SW ${file} shows no .text section: not read")
  endif()
  string(REGEX MATCHALL " \\.(preinit_array|init_array|fini_array|ctors|dtors) +[A-Z_]+ +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+"
         found "${sections}")
  set(hooks "")
  foreach(section IN LISTS found)
    string(REGEX REPLACE "^ ([^ ]+) .* ([0-9a-f]+)$" "\\1" name "${section}")
    string(REGEX REPLACE "^ ([^ ]+) .* ([0-9a-f]+)$" "\\2" size "${section}")
    math(EXPR bytes "0x${size}")
    list(APPEND hooks "${name}=${bytes}")
  endforeach()

  # "0000000000002010 u HID_STATUS_OK": weak (W, V) or GNU unique (u), in the
  # whole symbol table, exported or not.
  run_tool(defined ${NM} --defined-only "${file}")
  if(NOT defined MATCHES " [Tt] main\n")
    message(FATAL_ERROR "${NM} --defined-only ${file} shows no main: symbols not read")
  endif()
  string(REGEX MATCHALL "[^\n]* [WwVvu] [^\n]+" weak "${defined}")
  list(TRANSFORM weak REPLACE "^.* [WwVvu] (.*)$" "symbol \\1")

  hand_back(${prefix})
endfunction()

read_executable("${PROGRAM}" program)
read_executable("${REFERENCE}" reference)

# What a run maps, by the loader's own account: besides the libraries the
# executable names, those they need and the one loaded at run time. None
# may be the C++ runtime. (On macOS CoreFoundation itself loads the C++
# runtime, so there only the executable's own libraries are held.)
foreach(variable LD_PRELOAD LD_AUDIT LD_DEBUG_OUTPUT THERMAL_SIM_PROFILE THERMAL_SIM_TRACE)
  unset(ENV{${variable}})
endforeach()
set(ENV{LD_DEBUG} files)
execute_process(COMMAND "${PROGRAM}" OUTPUT_QUIET ERROR_VARIABLE account RESULT_VARIABLE status)
unset(ENV{LD_DEBUG})
string(REGEX MATCHALL "file=[^ \n]+" loaded "${account}")
list(TRANSFORM loaded REPLACE "^file=" "")
list(REMOVE_DUPLICATES loaded)
set(faults "")
if(NOT status EQUAL 0)
  list(APPEND faults "a run on the default simulated machine failed (${status})")
endif()
foreach(library IN LISTS program_libraries)
  if(NOT library IN_LIST loaded)
    list(APPEND faults "the loader's account of a run lacks ${library}: not read")
  endif()
endforeach()
foreach(file IN LISTS loaded)
  if(file MATCHES "${CXX_RUNTIME_LIBRARY}")
    list(APPEND faults "a run loads the C++ runtime library ${file}")
  endif()
endforeach()

check_footprint(
  LIBRARIES "^(libthermal_sim\\.so|libc\\.so\\.[0-9]+)$"
  C_LIBRARY "^libc\\.so\\."
  FIXED_DIRECTORY "^(/|\\$ORIGIN(/|$)|\\$\\{ORIGIN\\}(/|$))")
