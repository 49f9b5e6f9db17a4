# The probes ship only probe code: none of the operations that thermalcapture
# alone calls is defined in a probe, and each is defined in thermalcapture,
# so that a stale name cannot pass unseen.
#   cmake -DCAPTURE=path -DPROBES="path;path" -DSYMBOLS="name;name" [-DNM=tool] -P capture_only.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT CAPTURE OR NOT PROBES OR NOT SYMBOLS)
  message(FATAL_ERROR "usage: cmake -DCAPTURE=path -DPROBES=paths -DSYMBOLS=names -P capture_only.cmake")
endif()
if(NOT NM)
  set(NM nm)
endif()

# The defined functions of an executable, demangled, one per line, without
# their parameters: "hid_product_is_number".
function(defined_functions file out)
  execute_process(COMMAND ${NM} -C --defined-only "${file}" OUTPUT_VARIABLE text
                  ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -C --defined-only ${file} failed (${status}): ${errors}")
  endif()
  string(REGEX MATCHALL " [Tt] _?[A-Za-z_][A-Za-z0-9_:]*" names "${text}")
  list(TRANSFORM names REPLACE "^ [Tt] _?" "")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

defined_functions("${CAPTURE}" capture)
set(faults "")
foreach(symbol IN LISTS SYMBOLS)
  if(NOT symbol IN_LIST capture)
    list(APPEND faults "${CAPTURE} does not define ${symbol}: the list is stale")
  endif()
endforeach()
foreach(probe IN LISTS PROBES)
  defined_functions("${probe}" defined)
  foreach(symbol IN LISTS SYMBOLS)
    if(symbol IN_LIST defined)
      get_filename_component(name "${probe}" NAME)
      list(APPEND faults "${name} carries the capture's ${symbol}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "capture-only code in a probe:\n  ${text}")
endif()
list(JOIN SYMBOLS ", " text)
message(STATUS "no probe defines ${text}")
