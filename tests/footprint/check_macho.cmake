# macOS counterpart of the ELF linkage checks, for one executable:
#   cmake -DPROGRAM=path -P check_macho.cmake
# Fails when the program's own code imports a C++ runtime or heap symbol, or
# the program has a section of functions run at load or exit. (clang++ links
# libc++ on macOS whatever the code uses; the system loads it for
# CoreFoundation anyway, so only the symbols count here.)
# (Mach-O names carry one more leading underscore than the C names.)
if(NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=path -P check_macho.cmake")
endif()

execute_process(COMMAND nm -u "${PROGRAM}" OUTPUT_VARIABLE imports RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm -u ${PROGRAM} failed")
endif()
string(REGEX REPLACE "[ \t]*U " "" imports "${imports}")
string(REPLACE "\n" ";" imports "${imports}")
set(bad "")
foreach(name IN LISTS imports)
  string(STRIP "${name}" name)
  if(name MATCHES "^_?(_Z|__cxa_|__gxx_|_Unwind_)")
    list(APPEND bad "C++ runtime symbol ${name}")
  endif()
  if(name MATCHES "^_?_(malloc|calloc|realloc|reallocf|free|valloc|aligned_alloc|posix_memalign|strdup|strndup|asprintf|vasprintf|getline|getdelim|atexit|__cxa_atexit)$")
    list(APPEND bad "heap or exit-time symbol ${name}")
  endif()
endforeach()

find_program(OTOOL otool)
if(OTOOL)
  execute_process(COMMAND ${OTOOL} -l "${PROGRAM}" OUTPUT_VARIABLE commands)
  if(commands MATCHES "sectname (__mod_init_func|__init_offsets|__mod_term_func)")
    list(APPEND bad "has a section of functions run at load or exit: ${CMAKE_MATCH_1}")
  endif()
endif()

if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "${PROGRAM}:\n${bad}")
endif()
message(STATUS "${PROGRAM}: no C++ runtime, heap or load-time hooks")
