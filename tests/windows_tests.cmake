# Every test of the Windows build runs in the build's own wine prefix: it is
# started once before the first test (with none of ctest's descriptors, see
# cmake/wine-run.in) and its server ended after the last.
add_test(NAME wine_prefix_start
         COMMAND sh -c "'${CMAKE_CROSSCOMPILING_EMULATOR}' cmd /c exit </dev/null >/dev/null 2>&1")
add_test(NAME wine_prefix_stop
         COMMAND sh -c "WINEPREFIX='${KVL_WINEPREFIX}' wineserver -k; rm -f '${KVL_WINEPREFIX}.server'")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)

# End to end: kvl.exe and kvlcmd.exe started as a Windows parent starts
# them; the lister is a stand-in interpreter for COMSPEC.
add_executable(lister e2e/windows/lister.cpp)
kvl_test_program(e2e RUNS_KVL
  SOURCES
    e2e/windows/kvl_windows_e2e_test.cpp
  LIBRARIES kvl_dos)
target_compile_definitions(e2e_tests PRIVATE LISTER_BINARY="$<TARGET_FILE:lister>")
add_dependencies(e2e_tests lister)
