# Install rules, manual pages and the Debian package.
#
# kvl starts kvlcmd from its own directory, so both programs go into the same
# bin directory and nothing else has to be configured.

include(GNUInstallDirs)

install(TARGETS kvl kvlcmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages carry the project version; the configured copies are installed.
foreach(page kvl.1 kvlcmd.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in
                 ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Debian package: `cpack -G DEB` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KVL developers")
set(CPACK_PACKAGE_CONTACT "KVL developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "list the archives, pictures and texts of a directory")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KVL developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above becomes the first line of the Description field; this is
# the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvl writes the file DIRS.KVL in the current directory: the full path of
every ARJ, LZH and ZIP archive, every GIF picture and every TXT text in
the directory it is given, grouped by type, one path per line. It has its
companion kvlcmd, a small DOS-style command interpreter, write the
directory listing that it reads, and shows a boxed banner and one progress
message per file type while it works.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
