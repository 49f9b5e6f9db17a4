# The footprint of one Mach-O executable, read with otool and nm; the rules
# are in rules.cmake (check_elf.cmake reads an ELF one the same way).
#   cmake -DPROGRAM=path -DREFERENCE=path [-DMINOS=version] [-DOTOOL=tool] [-DNM=tool]
#         -P check_macho.cmake
# With MINOS, the program must run on that macOS and later, no other.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/rules.cmake)
use_tool(OTOOL otool)
use_tool(NM nm)

# Reads <prefix>_libraries (the dylib load commands), <prefix>_search_path
# (the LC_RPATH entries), <prefix>_imports (undefined symbols, as C names),
# <prefix>_hooks ("section=bytes" for each section of functions run at load
# or exit), <prefix>_weak (the header flags of weak definitions, "header
# flag NAME") and <prefix>_minos (the oldest macOS of each LC_BUILD_VERSION).
function(read_executable file prefix)
  # After the file's own name, one line per library:
  # "<tab>/usr/lib/libSystem.B.dylib (compatibility version 1.0.0, current version 1351.0.0)"
  run_tool(load_commands ${OTOOL} -L "${file}")
  string(REGEX MATCHALL "\t[^\n]*" libraries "${load_commands}")
  list(TRANSFORM libraries REPLACE "^\t(.*) \\(compatibility version [^\n]*$" "\\1")

  # "cmd LC_RPATH", "cmdsize 32", "path @loader_path/../lib (offset 12)"
  run_tool(commands ${OTOOL} -l "${file}")
  string(REGEX MATCHALL "cmd LC_RPATH\n +cmdsize [0-9]+\n +path [^\n]*" paths "${commands}")
  set(search_path "")
  foreach(path IN LISTS paths)
    string(REGEX REPLACE ".*\n +path (.*) \\(offset [0-9]+\\)$" "\\1" path "${path}")
    if(path STREQUAL "")
      set(path "(empty)")
    endif()
    list(APPEND search_path "${path}")
  endforeach()

  # "cmd LC_BUILD_VERSION", then its fields, "platform 1", "minos 26.0",
  # "sdk 26.0", in the order the otool at hand prints them (llvm's puts sdk
  # first), up to the next line that is not indented.
  string(REGEX MATCHALL "cmd LC_BUILD_VERSION\n( [^\n]*\n)*" blocks "${commands}\n")
  set(minos "")
  foreach(block IN LISTS blocks)
    if(block MATCHES "\n +minos ([^ \n]+)\n")
      list(APPEND minos "${CMAKE_MATCH_1}")
    else()
      list(APPEND minos "(none)")
    endif()
  endforeach()

  # "sectname __mod_init_func", "segname __DATA_CONST", "addr 0x...", "size 0x..."
  if(NOT commands MATCHES "sectname __text\n")
    message(FATAL_ERROR "${OTOOL} -l ${file} shows no __text section: not read")
  endif()
  string(REGEX MATCHALL
         "sectname (__mod_init_func|__init_offsets|__mod_term_func)\n[^\n]*\n[^\n]*\n +size 0x[0-9a-f]+"
         found "${commands}")
  set(hooks "")
  foreach(section IN LISTS found)
    string(REGEX REPLACE "^sectname ([^\n]+)\n.* size (0x[0-9a-f]+)$" "\\1" name "${section}")
    string(REGEX REPLACE "^sectname ([^\n]+)\n.* size (0x[0-9a-f]+)$" "\\2" size "${section}")
    math(EXPR bytes "${size}")
    list(APPEND hooks "${name}=${bytes}")
  endforeach()

  # Mach-O symbol names carry one more leading underscore than C names.
  run_tool(symbols ${NM} -u -j "${file}")
  string(REGEX MATCHALL "[^\n]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^_(.*)$" "\\1")

  # "MH_MAGIC_64 ARM64 ALL 0x00 EXECUTE 18 1184 NOUNDEFS DYLDLINK TWOLEVEL PIE"
  run_tool(header ${OTOOL} -hv "${file}")
  if(NOT header MATCHES "MH_MAGIC(_64)? ")
    message(FATAL_ERROR "${OTOOL} -hv ${file} shows no Mach-O header: not read")
  endif()
  string(REGEX MATCHALL "[ \t](WEAK_DEFINES|BINDS_TO_WEAK)" weak "${header}")
  list(TRANSFORM weak REPLACE "^[ \t]" "header flag ")
  list(REMOVE_DUPLICATES weak)

  hand_back(${prefix})
endfunction()

read_executable("${PROGRAM}" program)
read_executable("${REFERENCE}" reference)

# The libraries the programs call: CoreFoundation, IOKit and the C library.
set(allowed
  "/System/Library/Frameworks/CoreFoundation\\.framework/Versions/A/CoreFoundation"
  "/System/Library/Frameworks/IOKit\\.framework/Versions/A/IOKit"
  "/usr/lib/libSystem\\.B\\.dylib")
list(JOIN allowed "|" allowed)
set(faults "")
if(DEFINED MINOS)
  if(NOT program_minos)
    list(APPEND faults "has no LC_BUILD_VERSION load command: the oldest macOS it runs on not read")
  endif()
  foreach(version IN LISTS program_minos)
    if(NOT version VERSION_EQUAL MINOS)
      list(APPEND faults "runs on macOS ${version} and later, not ${MINOS}")
    endif()
  endforeach()
endif()
check_footprint(
  LIBRARIES "^(${allowed})$"
  C_LIBRARY "^/usr/lib/libSystem\\.B\\.dylib$"
  FIXED_DIRECTORY "^(/|@loader_path(/|$)|@executable_path(/|$))")
