# Run by a cross build's tests before those that start the host build's
# program PROGRAM (cmake/host_build.cmake): a missing one fails them all.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "No ${PROGRAM}: this build's tests run the host build's ${TARGET}. "
                      "Build it first: cmake --build ${HOST_BUILD} --target ${TARGET} "
                      "(scripts/test_windows.sh and scripts/test_dos.sh do)")
endif()
