# The shell tests (tests/docs, fleet/tests), as a user meets the files:
# scripts run with sh on the built programs (on the simulated machine here,
# on the real one on macOS) and the project's output checker.
if(APPLE)
  set(thermal_simulated 0)
else()
  set(thermal_simulated 1)
endif()
set(bin $<TARGET_FILE_DIR:hidthermal>)
set(check_output $<TARGET_FILE:check_output>)

# thermal_shell_test(LABEL NAME SCRIPT ARGS...): the test LABEL.NAME, SCRIPT
# of the calling folder run with ARGS, in ctest's label LABEL.
function(thermal_shell_test label name script)
  add_test(NAME ${label}.${name}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
  # A bound against a hang, far above what any of them takes on a slow,
  # loaded machine; how long each takes is no check of ours.
  set_tests_properties(${label}.${name} PROPERTIES TIMEOUT 600 LABELS ${label})
endfunction()
