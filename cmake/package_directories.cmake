# Run by CPack between staging the install and packing it.
#
# The files only the Debian package carries, which cmake --install leaves
# out: its README (it speaks of dpkg and /usr/share/doc) and the lintian
# overrides.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${stage}/share/doc/kvl)
file(COPY_FILE ${CPACK_KVL_DEBIAN_README} ${stage}/share/doc/kvl/README)
if(CPACK_KVL_LINTIAN_OVERRIDES)
  file(MAKE_DIRECTORY ${stage}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_KVL_LINTIAN_OVERRIDES} ${stage}/share/lintian/overrides/kvl)
endif()

# Every staged directory made 0755. The directories CMake creates for an
# install follow the umask, so a build under umask 077 would otherwise ship
# 0700 directories that nobody but root can enter.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${entries})
  if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
    file(CHMOD ${entry} DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
