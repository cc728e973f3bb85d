# The Windows package: `cpack -G ZIP` in the windows build gives
# kvl-<version>-win64.zip, one folder with both programs, a README for a
# Windows user, the licence, the changelog and the manual pages, all text
# with CR LF.
# kvl.exe finds kvlcmd.exe beside itself, so the folder is installed by
# unzipping it and putting it on PATH.

install(TARGETS kvl kvlcmd RUNTIME DESTINATION .)

# A text of the sources as the zip's text file: CR LF, the version filled in.
function(kvl_windows_text source output)
  set(KVL_VERSION ${PROJECT_VERSION})
  configure_file(${source} ${output}.lf @ONLY)
  file(READ ${output}.lf text)
  # The documents test's marker lines are for the test only.
  string(REGEX REPLACE "\n#doc-test:[^\n]*" "" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
  install(FILES ${output} DESTINATION .)
endfunction()
kvl_windows_text(${PROJECT_SOURCE_DIR}/packaging/README.windows.txt
                 ${PROJECT_BINARY_DIR}/package-text/README.txt)
kvl_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/package-text/LICENSE.txt)
# The changelog, CHANGES.md as plain text (cmake/changes.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/changes.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/package-text/CHANGES.md.txt "${KVL_CHANGES_PLAIN}")
kvl_windows_text(${PROJECT_BINARY_DIR}/package-text/CHANGES.md.txt
                 ${PROJECT_BINARY_DIR}/package-text/CHANGES.txt)

# The pages as plain text with CR LF, for any Windows editor: rendered here,
# at configure time, as the Debian build compresses its pages (the sources
# only change through configure_file, so the text is never stale).
# The pages' Windows text: the register "windows" set to 1, "dos" to 0.
find_program(KVL_MANDOC mandoc REQUIRED)
set(KVL_MAN_WINDOWS 1)
set(KVL_MAN_DOS 0)
find_program(KVL_COL col REQUIRED)
foreach(page kvl kvlcmd)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  # mandoc marks bold and underline by overstriking; col -b keeps the letters.
  execute_process(COMMAND ${KVL_MANDOC} -T ascii ${PROJECT_BINARY_DIR}/man/${page}.1
                  COMMAND ${KVL_COL} -bx
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mandoc could not render man/${page}.1.in")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/man/${page}.txt "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.txt DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KVL developers")
set(CPACK_PACKAGE_FILE_NAME kvl-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
