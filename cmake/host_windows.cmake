# The Windows host: WindowsSystem and every Win32 call, the console back
# end (the Win32 console API), both programs, the tests under wine and the
# ZIP package.
include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)

set(KVL_HOST_PLATFORM_SOURCES
  src/platform/hosted/exception_trap.cpp
  src/platform/windows/child_process.cpp
  src/platform/windows/command_line_arguments.cpp
  src/platform/windows/directory_lock.cpp
  src/platform/windows/entry_search.cpp
  src/platform/windows/help_request.cpp
  src/platform/windows/host.cpp
  src/platform/windows/local_time.cpp
  src/platform/windows/wide_text.cpp
  src/platform/windows/windows_failure.cpp
  src/platform/windows/windows_file.cpp
  src/platform/windows/windows_system.cpp)
set(KVL_HOST_CONSOLE_SOURCES
  src/console/windows/display_choice.cpp
  src/console/windows/windows_console_display.cpp)
set(KVL_HOST_BUILDS_KVLCMD ON)
set(KVL_HOST_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)

function(kvl_host_console_setup target)
endfunction()

# Its tests (paths in tests/): the host's parts of the shared test programs,
# run under wine, and its own programs (tests/windows_tests.cmake). No build
# of GoogleTest is packaged for it: it is built from Debian's sources. Tests
# are found when ctest starts, not at build time, so that a build alone
# leaves no wine server behind; each runs in the build's own prefix.
set(KVL_HOST_TESTS tests)
set(KVL_HOST_TEST_PROGRAMS windows_tests.cmake)
set(KVL_HOST_GTEST_SOURCES /usr/src/googletest)
set(KVL_HOST_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST PROPERTIES FIXTURES_REQUIRED wine_prefix)
set(KVL_HOST_PLATFORM_TEST_SOURCES
  platform/windows/command_line_arguments_test.cpp
  platform/windows/directory_lock_test.cpp
  platform/windows/entry_search_test.cpp
  platform/windows/windows_file_test.cpp
  platform/windows/windows_system_test.cpp)
