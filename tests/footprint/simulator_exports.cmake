# What the simulated library exports: exactly the platform's names that the
# stand-in headers declare and the simulator's own entry points (sim.h, and
# the loader's three under their own names), nothing a compiler or a header
# adds on its own.
#   cmake -DLIBRARY=path [-DNM=tool] -P simulator_exports.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT NM)
  set(NM nm)
endif()

set(expected
  CFArrayGetCount CFArrayGetValueAtIndex CFDictionaryCreate CFGetTypeID CFNumberCreate
  CFNumberGetTypeID CFRelease CFStringGetBytes CFStringGetCString CFStringGetLength
  CFStringGetTypeID IOConnectCallStructMethod IOHIDEventGetFloatValue
  IOHIDEventSystemClientCopyServices IOHIDEventSystemClientCreate
  IOHIDEventSystemClientSetMatching IOHIDServiceClientCopyEvent IOHIDServiceClientCopyProperty
  IOObjectRelease IOServiceClose IOServiceGetMatchingService IOServiceMatching IOServiceOpen
  kCFAllocatorDefault kCFTypeDictionaryKeyCallBacks kCFTypeDictionaryValueCallBacks
  kIOMainPortDefault mach_task_self_ sysctlbyname
  sim_cf_constant_string sim_default_profile_text sim_dlclose sim_dlopen sim_dlsym
  sim_fallible_count sim_fault_count sim_live_count sim_load_default_profile sim_load_profile
  sim_trace_length sim_trace_text)

execute_process(COMMAND ${NM} -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE table
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed (${status})")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".* " "" name "${line}")
  list(APPEND exported "${name}")
endforeach()

set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(extra OR missing)
  list(JOIN extra " " extra)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "${LIBRARY} exports names of its own: [${extra}]; "
                      "it does not export: [${missing}]")
endif()
