# The footprint rules, the same on every system; check_elf.cmake and
# check_macho.cmake read an executable with the system's own tools and hand
# what they read to check_footprint(). Symbol names are C names: a Mach-O
# reader drops the extra leading underscore first.

# The C++ runtime, as a library and as symbols. The programs are plain C++
# without exceptions or RTTI and call none of it; the loader would still
# map and bind a runtime that the executable names.
set(CXX_RUNTIME_LIBRARY "lib(std|sup)?c\\+\\+")
set(CXX_RUNTIME_SYMBOL "^(_Z|__cxa_|__gxx_|_Unwind_|__dynamic_cast)")

# The programs' own code owns no heap memory. Named: the allocator's entry
# points (with glibc's __libc_ aliases, BSD's reallocf, and free: what the
# code frees, something handed it), and every function whose result is heap
# memory for the caller to free. realpath and getcwd allocate only when
# given no buffer, which cannot be seen here; the programs resolve no path,
# so any use fails. Not named: functions that allocate inside the C library
# and free there again (fopen, fmemopen, opendir, the first write to
# stdout): like the platform beneath, the C library may use the heap for a
# program.
set(HEAP_FUNCTIONS
  malloc calloc realloc reallocarray reallocf free cfree
  memalign aligned_alloc posix_memalign valloc pvalloc
  __libc_malloc __libc_calloc __libc_realloc __libc_free
  __libc_memalign __libc_valloc __libc_pvalloc
  strdup strndup __strdup __strndup wcsdup
  asprintf vasprintf __asprintf_chk __vasprintf_chk
  getline getdelim __getdelim open_memstream open_wmemstream
  scandir scandir64 realpath canonicalize_file_name getcwd
  get_current_dir_name tempnam backtrace_symbols)

# Work registered to run at exit: a static destructor by another road.
# (glibc's atexit comes with the program and calls __cxa_atexit.)
set(EXIT_REGISTRATION atexit at_quick_exit on_exit
  __cxa_atexit __cxa_thread_atexit __cxa_thread_atexit_impl)

# Both readers take the executable and the reference, a C program that does
# nothing, built by the same toolchain: what it imports or runs at load and
# exit belongs to the start-up files.
if(NOT PROGRAM OR NOT REFERENCE)
  get_filename_component(script "${CMAKE_SCRIPT_MODE_FILE}" NAME)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=path -DREFERENCE=path -P ${script}")
endif()

# A tool named on the command line (-DNM=path), else the one on the PATH.
macro(use_tool variable name)
  if(NOT ${variable})
    set(${variable} ${name})
  endif()
endmacro()

# Ends a reader: hands what it read to its caller as <prefix>_libraries,
# <prefix>_search_path, <prefix>_imports, <prefix>_hooks and <prefix>_weak.
macro(hand_back prefix)
  foreach(part libraries search_path imports hooks weak minos)
    set(${prefix}_${part} "${${part}}" PARENT_SCOPE)
  endforeach()
endmacro()

# Runs a tool and stores what it prints; a tool that fails stops the check.
function(run_tool out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${status}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Holds what the reader handed back for the executable (program_*) against
# the same of the reference (reference_*). Stops with every fault found,
# these and any already in `faults`, or says the program passed.
#   LIBRARIES        what every library the executable names must match
#   C_LIBRARY        the one it must name: without it, nothing was read
#   FIXED_DIRECTORY  what a search path entry must match: an absolute
#                    directory or one relative to the executable, never the
#                    current directory (empty and relative entries mean it)
function(check_footprint)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LIBRARIES;C_LIBRARY;FIXED_DIRECTORY" "")

  set(has_c_library FALSE)
  foreach(library IN LISTS program_libraries)
    if(library MATCHES "${CXX_RUNTIME_LIBRARY}")
      list(APPEND faults "needs the C++ runtime library ${library}")
    elseif(NOT library MATCHES "${arg_LIBRARIES}")
      list(APPEND faults "needs ${library}, not a library the programs call")
    endif()
    if(library MATCHES "${arg_C_LIBRARY}")
      set(has_c_library TRUE)
    endif()
  endforeach()
  if(NOT has_c_library)
    list(APPEND faults "no C library among the libraries read: [${program_libraries}]")
  endif()

  foreach(entry IN LISTS program_search_path)
    if(NOT entry MATCHES "${arg_FIXED_DIRECTORY}")
      list(APPEND faults "searches the current directory for libraries: run path entry \"${entry}\"")
    endif()
  endforeach()

  set(own_imports ${program_imports})
  if(reference_imports)
    list(REMOVE_ITEM own_imports ${reference_imports})
  endif()
  if(NOT own_imports)
    list(APPEND faults "imports nothing beyond a program that does nothing: imports not read")
  endif()
  foreach(name IN LISTS own_imports)
    if(name IN_LIST EXIT_REGISTRATION)
      list(APPEND faults "registers work at exit with ${name}")
    elseif(name MATCHES "${CXX_RUNTIME_SYMBOL}")
      list(APPEND faults "imports the C++ runtime symbol ${name}")
    elseif(name IN_LIST HEAP_FUNCTIONS)
      list(APPEND faults "imports the heap function ${name}")
    endif()
  endforeach()

  # Weak definitions: on ELF each one a symbol, on Mach-O the header flags
  # that make dyld look them up at every launch. A program exports nothing.
  set(own_weak ${program_weak})
  if(reference_weak)
    list(REMOVE_ITEM own_weak ${reference_weak})
  endif()
  foreach(weak IN LISTS own_weak)
    list(APPEND faults "has weak definitions, which the loader looks up at every launch: ${weak}")
  endforeach()

  foreach(hook IN LISTS program_hooks)
    string(REGEX REPLACE "=.*" "" section "${hook}")
    string(REGEX REPLACE ".*=" "" bytes "${hook}")
    set(reference_bytes 0)
    foreach(reference_hook IN LISTS reference_hooks)
      if(reference_hook MATCHES "^${section}=(.*)$")
        set(reference_bytes ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(bytes GREATER reference_bytes)
      list(APPEND faults "runs static constructors or destructors: ${section} holds ${bytes} bytes, \
a program that does nothing ${reference_bytes}")
    endif()
  endforeach()

  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${PROGRAM}:\n  ${text}")
  endif()
  message(STATUS "${PROGRAM}: needs [${program_libraries}], searches [${program_search_path}], \
imports no C++ runtime or heap symbol, no static constructors or destructors, no weak definitions")
endfunction()
