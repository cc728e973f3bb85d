# Install rules, manual pages and the Debian package.
#
# kvl starts kvlcmd from its own directory, so both programs go into the same
# bin directory and nothing else has to be configured.

include(GNUInstallDirs)

install(TARGETS kvl kvlcmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The package's contact. The address is a placeholder of a reserved domain:
# whoever publishes a package sets a real one here.
set(KVL_PACKAGE_MAINTAINER "KVL developers <kvl@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

# Debian policy wants manual pages and the changelog compressed with
# `gzip -9n` (no name, no time stamp, so a rebuild gives the same bytes).
# The sources only change through configure_file or the configure
# dependencies below, so compressing at configure time is never stale.
find_program(KVL_GZIP gzip REQUIRED)
function(kvl_gzip source target)
  execute_process(COMMAND ${KVL_GZIP} -9n -c ${source}
                  OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
endfunction()

# The pages carry the project version; the configured copies stay in the
# build tree uncompressed (for man -l) and are installed compressed. One
# source serves every host: the registers "windows" and "dos" pick the text.
set(KVL_MAN_WINDOWS 0)
set(KVL_MAN_DOS 0)
foreach(page kvl.1 kvlcmd.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in
                 ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  kvl_gzip(${PROJECT_BINARY_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog, made from CHANGES.md (cmake/changes.cmake). A version
# without a Debian revision makes this a native package, whose changelog is
# changelog.gz.
include(${PROJECT_SOURCE_DIR}/cmake/changes.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/changelog "${KVL_CHANGES_DEBIAN}")
kvl_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/copyright)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
              ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvl)

# Only the Debian package carries its README (it speaks of dpkg and of
# /usr/share/doc) and the lintian overrides (a statically linked program is
# a fault to lintian unless the package says it is meant: kvlcmd is, for its
# start, see host_posix.cmake): cmake/package_directories.cmake adds them to
# the staged package, so that cmake --install puts neither under its prefix.
set(CPACK_KVL_DEBIAN_README ${PROJECT_SOURCE_DIR}/packaging/README.debian)
if(KVL_STATIC_INTERPRETER)
  set(CPACK_KVL_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
endif()

# Debian package: `cpack -G DEB` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KVL developers")
set(CPACK_PACKAGE_CONTACT ${KVL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "list the archives, pictures and texts of a directory")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KVL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above becomes the first line of the Description field; this is
# the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvl writes the file DIRS.KVL in the current directory: a line for every
ARJ, LZH and ZIP archive, every GIF picture and every TXT text in the
directory it is given, grouped by type, each line the path as typed, in
upper case, a backslash and the file's name. It has its
companion kvlcmd, a small DOS-style command interpreter, write the
directory listing that it reads, and shows a boxed banner and one progress
message per file type while it works.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kvl loads terminfo itself (dlopen), where shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6 (>= 6)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_directories.cmake)
include(CPack)
