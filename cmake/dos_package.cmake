# The DOS package, made by the build: kvl-<version>-dos.zip in the FreeDOS
# package layout, 8.3 names only:
#   APPINFO\KVL.LSM   the LSM entry (Begin3 ... End)
#   BIN\KVL.COM       the program
#   DOC\KVL\README.TXT, KVL.TXT, CHANGES.TXT and LICENSE.TXT: a README for a
#                     DOS user, the manual page, the changelog and the
#                     licence, as CP437 text with CR LF
# The texts are made at configure time, as the Windows package's pages are:
# their sources only change through configure_file or a new configure.
find_program(KVL_MANDOC mandoc REQUIRED)
find_program(KVL_COL col REQUIRED)
find_program(KVL_ICONV iconv REQUIRED)

set(KVL_DOS_STAGE ${PROJECT_BINARY_DIR}/dos-package)
file(REMOVE_RECURSE ${KVL_DOS_STAGE})
file(MAKE_DIRECTORY ${KVL_DOS_STAGE}/APPINFO ${KVL_DOS_STAGE}/BIN ${KVL_DOS_STAGE}/DOC/KVL)

# Text for DOS: CP437 (what has no CP437 form becomes its nearest ASCII),
# lines ended by CR LF.
function(kvl_dos_text text output)
  file(WRITE ${PROJECT_BINARY_DIR}/dos-text.tmp "${text}")
  execute_process(COMMAND ${KVL_ICONV} -f UTF-8 -t CP437//TRANSLIT ${PROJECT_BINARY_DIR}/dos-text.tmp
                  OUTPUT_VARIABLE converted RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "iconv could not convert ${output} to CP437")
  endif()
  string(REPLACE "\r\n" "\n" converted "${converted}")
  string(REPLACE "\n" "\r\n" converted "${converted}")
  file(WRITE ${output} "${converted}")
endfunction()

set(KVL_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.dos.txt ${PROJECT_BINARY_DIR}/README.dos.txt
               @ONLY)
file(READ ${PROJECT_BINARY_DIR}/README.dos.txt readme)
# The documents test's marker lines are for the test only.
string(REGEX REPLACE "\n#doc-test:[^\n]*" "" readme "${readme}")
kvl_dos_text("${readme}" ${KVL_DOS_STAGE}/DOC/KVL/README.TXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
kvl_dos_text("${licence}" ${KVL_DOS_STAGE}/DOC/KVL/LICENSE.TXT)

# The page's DOS text: the register "dos" set to 1.
set(KVL_MAN_WINDOWS 0)
set(KVL_MAN_DOS 1)
configure_file(${PROJECT_SOURCE_DIR}/man/kvl.1.in ${PROJECT_BINARY_DIR}/man/kvl.1 @ONLY)
# mandoc marks bold and underline by overstriking; col -b keeps the letters.
execute_process(COMMAND ${KVL_MANDOC} -T ascii ${PROJECT_BINARY_DIR}/man/kvl.1
                COMMAND ${KVL_COL} -bx
                OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc could not render man/kvl.1.in")
endif()
kvl_dos_text("${page}" ${KVL_DOS_STAGE}/DOC/KVL/KVL.TXT)

# The entry's date is the release's, so that the same sources make the same
# zip: SOURCE_DATE_EPOCH when it is set, else the date of the newest entry of
# CHANGES.md, whose text the package carries as DOC\KVL\CHANGES.TXT.
include(${PROJECT_SOURCE_DIR}/cmake/changes.cmake)
kvl_dos_text("${KVL_CHANGES_PLAIN}" ${KVL_DOS_STAGE}/DOC/KVL/CHANGES.TXT)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP KVL_DOS_DATE "%Y-%m-%d" UTC)
else()
  set(KVL_DOS_DATE ${KVL_CHANGES_DATE})
endif()
kvl_dos_text("Begin3
Title:          KVL
Version:        ${PROJECT_VERSION}
Entered-date:   ${KVL_DOS_DATE}
Description:    Lists the ARJ, LZH, ZIP, GIF and TXT files of a directory into DIRS.KVL
Keywords:       directory, list, archives, dir
Author:         KVL developers
Maintained-by:  KVL developers
Platforms:      DOS (a 386 or later), DOSBox
Copying-policy: MIT
End
" ${KVL_DOS_STAGE}/APPINFO/KVL.LSM)

set(KVL_DOS_ZIP ${PROJECT_BINARY_DIR}/kvl-${PROJECT_VERSION}-dos.zip)
add_custom_command(OUTPUT ${KVL_DOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/KVL.COM ${KVL_DOS_STAGE}/BIN/KVL.COM
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KVL_DOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${KVL_DOS_ZIP} --format=zip APPINFO BIN DOC
  WORKING_DIRECTORY ${KVL_DOS_STAGE}
  DEPENDS kvl ${KVL_DOS_STAGE}/APPINFO/KVL.LSM ${KVL_DOS_STAGE}/DOC/KVL/README.TXT
          ${KVL_DOS_STAGE}/DOC/KVL/KVL.TXT ${KVL_DOS_STAGE}/DOC/KVL/LICENSE.TXT
          ${KVL_DOS_STAGE}/DOC/KVL/CHANGES.TXT
  VERBATIM)
add_custom_target(kvl_dos_package ALL DEPENDS ${KVL_DOS_ZIP})
