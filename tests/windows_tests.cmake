# Every test of the Windows build runs in the build's own wine prefix: it is
# started once before the first test (with none of ctest's descriptors, see
# cmake/wine-run.in) and its server ended after the last.
add_test(NAME wine_prefix_start
         COMMAND sh -c "'${CMAKE_CROSSCOMPILING_EMULATOR}' cmd /c exit </dev/null >/dev/null 2>&1")
add_test(NAME wine_prefix_stop
         COMMAND sh -c "WINEPREFIX='${KVL_WINEPREFIX}' wineserver -k; rm -f '${KVL_WINEPREFIX}.server'")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
