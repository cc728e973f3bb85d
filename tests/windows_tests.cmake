# Every test of the Windows build runs in the build's own wine prefix: it is
# started once before the first test (with none of ctest's descriptors, see
# cmake/wine-run.in) and its server ended after the last. Only that prefix's:
# with an emulator of the caller's own, there is none to start or end.
#
# The prefix has a drive K: with a volume label, "KVL TEST": a folder of the
# build whose .windows-label wine reads as the label when the prefix starts.
# So the prefix is made (the first start), its server ended, the drive
# added, and the prefix started again.
if(KVL_WINEPREFIX)
  set(start "'${CMAKE_CROSSCOMPILING_EMULATOR}' cmd /c exit </dev/null >/dev/null 2>&1")
  set(stop "WINEPREFIX='${KVL_WINEPREFIX}' wineserver -k; rm -f '${KVL_WINEPREFIX}.server'")
  set(labelled ${CMAKE_CURRENT_BINARY_DIR}/labelled-drive)
  set(add_drive "mkdir -p '${labelled}' && echo 'KVL TEST' >'${labelled}/.windows-label' && ln -sfn '${labelled}' '${KVL_WINEPREFIX}/dosdevices/k:'")
  add_test(NAME wine_prefix_start COMMAND sh -c "${start} && { ${stop}; } && ${add_drive} && ${start}")
  add_test(NAME wine_prefix_stop COMMAND sh -c "${stop}")
  set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix)
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
endif()

# End to end: kvl.exe and kvlcmd.exe started as a Windows parent starts
# them; the lister is a stand-in interpreter for COMSPEC, which the
# launcher sets for a program started from a terminal.
add_executable(lister e2e/windows/lister.cpp)
add_executable(launcher e2e/windows/launcher.cpp)
target_link_options(launcher PRIVATE -municode)
kvl_test_program(e2e RUNS_KVL
  SOURCES
    e2e/windows/kvl_windows_e2e_test.cpp
  LIBRARIES kvl_rules)
target_compile_definitions(e2e_tests PRIVATE LISTER_BINARY="$<TARGET_FILE:lister>")
add_dependencies(e2e_tests lister)

# The screens of kvl.exe in a terminal, through the host build's terminal
# harness (wine_console_tests, tests/posix_tests.cmake): wine draws the
# console in the harness's pseudo-terminal.
include(${PROJECT_SOURCE_DIR}/cmake/host_build.cmake)
kvl_host_build_program(KVL_WINE_CONSOLE_TESTS wine_console_tests tests/wine_console_tests)
add_test(NAME WineConsole.screens COMMAND ${KVL_WINE_CONSOLE_TESTS})
set_tests_properties(WineConsole.screens PROPERTIES
  FIXTURES_REQUIRED "wine_prefix;host_program.wine_console_tests"
  ENVIRONMENT "KVL_WINE_RUN=${CMAKE_CROSSCOMPILING_EMULATOR};KVL_WINDOWS_KVL=$<TARGET_FILE:kvl>;KVL_WINDOWS_LAUNCHER=$<TARGET_FILE:launcher>;KVL_WINDOWS_LISTER=$<TARGET_FILE:lister>"
  # A skip (the variables not passed) must not pass for a check.
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The Windows user's documents: the examples of README.txt and of the
# manuals' Windows text run by cmd.exe under wine (tests/docs/check_docs.sh).
add_test(NAME docs.Windows COMMAND bash ${PROJECT_SOURCE_DIR}/tests/docs/check_docs.sh
                                   ${PROJECT_BINARY_DIR} windows)
set_tests_properties(docs.Windows PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
