# A cross build's tests that run a test program of the host's own build:
# the DOS build's DOSBox driver, the Windows build's terminal harness for
# kvl.exe's screens. KVL_HOST_BUILD names that build's directory (the
# presets name the release build); the test scripts build the programs
# there first. A program that is missing fails the tests that need it, with
# a message saying how to build it: they are not skipped.
set(KVL_HOST_BUILD "" CACHE PATH
    "The host build whose test programs this build's tests run (the presets: build/release)")
if(NOT KVL_HOST_BUILD)
  message(FATAL_ERROR "KVL_HOST_BUILD is not set: name the host build whose test programs "
                      "this build's tests run (-DKVL_HOST_BUILD=<directory>; the presets name "
                      "build/release), or configure with -DKVL_TESTS=OFF")
endif()

# kvl_host_build_program(<variable> <target> <path>): in <variable> the path
# of the host build's program <target> (<path> inside that build), and the
# test fixture host_program.<target>, which fails when the program is
# missing. A test that runs it names the fixture in FIXTURES_REQUIRED.
function(kvl_host_build_program variable target path)
  set(program ${KVL_HOST_BUILD}/${path})
  add_test(NAME host_program.${target}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DTARGET=${target}
                   -DHOST_BUILD=${KVL_HOST_BUILD} -P ${PROJECT_SOURCE_DIR}/cmake/host_program_check.cmake)
  set_tests_properties(host_program.${target} PROPERTIES FIXTURES_SETUP host_program.${target})
  set(${variable} ${program} PARENT_SCOPE)
endfunction()
