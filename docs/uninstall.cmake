# cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
#
# Removes the files that the last install put in place, as its manifest lists
# them, under the DESTDIR of the environment (give the same as to the
# install), then the manifest. Directories stay, since others may share them.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR " Nothing to uninstall: ${MANIFEST} does not exist; make install writes it.")
endif()

file(STRINGS "${MANIFEST}" installed)
set(present "")
foreach(path IN LISTS installed)
  set(path "$ENV{DESTDIR}${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    list(APPEND present "${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
if(installed AND NOT present)
  message(FATAL_ERROR " Nothing to uninstall: none of the files in ${MANIFEST} is under DESTDIR '$ENV{DESTDIR}'; give the DESTDIR that the install was given.")
endif()

set(left "")
foreach(path IN LISTS present)
  message(STATUS "Removing: ${path}")
  file(REMOVE "${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    list(APPEND left "${path}")
  endif()
endforeach()
if(left)
  list(JOIN left ", " left)
  message(FATAL_ERROR " Could not remove ${left}; run the uninstall as the user who installed.")
endif()
file(REMOVE "${MANIFEST}")
