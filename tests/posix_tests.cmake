# The POSIX build's own test programs (named by cmake/host_posix.cmake):
# the harness's own tests, end to end, the terminal, and the host programs
# that the cross builds' tests run from this build (KVL_HOST_BUILD there).

kvl_test_program(support
  SOURCES
    support/spawn_test.cpp)

# Holds an opening or a read of a file until a shell command has acted.
add_executable(file_gate support/file_gate.cpp)

kvl_test_program(e2e RUNS_KVL
  SOURCES
    e2e/failures_e2e_test.cpp
    e2e/kvl_e2e_test.cpp
    e2e/listing_end_e2e_test.cpp
    e2e/run_files_e2e_test.cpp)

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(VTERM IMPORTED_TARGET vterm)
endif()
if(VTERM_FOUND)
  # The terminal harness: a pseudo-terminal read back through libvterm.
  add_library(kvl_terminal_harness STATIC
    terminal/pty_terminal.cpp
    terminal/screen_shot.cpp
    terminal/vterm_screen.cpp)
  target_link_libraries(kvl_terminal_harness PUBLIC kvl_test_support PkgConfig::VTERM)

  kvl_test_program(terminal RUNS_KVL
    SOURCES
      terminal/harness_test.cpp
      terminal/keyboard_test.cpp
      terminal/reason_line_test.cpp
      terminal/screens_test.cpp
      terminal/signals_test.cpp
    LIBRARIES kvl_terminal_harness)

  # kvl.exe's screens under wine, in this build's harness: run by the
  # Windows build's tests only, so not registered here.
  add_executable(wine_console_tests terminal/wine_console_test.cpp)
  target_link_libraries(wine_console_tests PRIVATE kvl_terminal_harness GTest::gtest_main)
else()
  message(WARNING "libvterm not found: the terminal tests and the harness the Windows build's "
                  "screen tests run are not built")
endif()

# The host programs that run the DOS build's tests (tests/dosbox: under
# DOSBox; tests/msdos: on the genuine MS-DOS in QEMU): run by that build's
# tests only, so not registered here. scripts/test_dos.sh builds them all,
# as dos_test_drivers.
add_subdirectory(dosbox/driver)
add_subdirectory(msdos/driver)
add_custom_target(dos_test_drivers)
add_dependencies(dos_test_drivers dosbox_tests msdos_tests)
