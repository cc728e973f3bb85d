# The POSIX host: PosixSystem and every POSIX call, the terminal back end
# (terminfo, loaded with dlopen only when kvl draws on a terminal), both
# programs, and the install rules and Debian package.

# The C++ and GCC run-time libraries linked in: both programs start faster
# without loading them. A program linked wholly static (target property
# KVL_STATIC_PIE) has them anyway, and GCC links it dynamically again when
# they are asked for on their own.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kvl_not_static_pie "$<NOT:$<BOOL:$<TARGET_PROPERTY:KVL_STATIC_PIE>>>")
  add_link_options("$<${kvl_not_static_pie}:-static-libstdc++>"
                   "$<${kvl_not_static_pie}:-static-libgcc>")
endif()
# Smaller programs that load with fewer relocations: unused functions and
# data left out, relative relocations packed where the toolchain can. PIE and
# RELRO stay as they are.
include(CheckLinkerFlag)
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections LINKER:-O1 LINKER:--as-needed)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" KVL_HAS_PACKED_RELOCATIONS)
if(KVL_HAS_PACKED_RELOCATIONS)
  add_link_options(LINKER:-z,pack-relative-relocs)
endif()

find_path(TERM_INCLUDE_DIR term.h PATH_SUFFIXES ncurses REQUIRED)
set(KVL_TERMINFO_LIBRARY "libtinfo.so.6" CACHE STRING "The terminfo library kvl loads")

set(KVL_HOST_PLATFORM_SOURCES
  src/platform/hosted/exception_trap.cpp
  src/platform/posix/child_process.cpp
  src/platform/posix/directory_lock.cpp
  src/platform/posix/entry_search.cpp
  src/platform/posix/errno_failure.cpp
  src/platform/posix/exit_signals.cpp
  src/platform/posix/group_watcher.cpp
  src/platform/posix/help_request.cpp
  src/platform/posix/host.cpp
  src/platform/posix/host_path.cpp
  src/platform/posix/local_time.cpp
  src/platform/posix/lock_holder.cpp
  src/platform/posix/posix_file.cpp
  src/platform/posix/posix_system.cpp
  src/platform/posix/terminal_hand_over.cpp
  src/platform/posix/terminal_query.cpp
  src/platform/posix/text_locale.cpp)
set(KVL_HOST_CONSOLE_SOURCES
  src/console/posix/display_choice.cpp
  src/console/posix/terminal_capabilities.cpp
  src/console/posix/terminal_display.cpp
  src/console/posix/terminfo.cpp)
set(KVL_HOST_BUILDS_KVLCMD ON)
set(KVL_HOST_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/install.cmake)

function(kvl_host_console_setup target)
  target_include_directories(${target} PRIVATE ${TERM_INCLUDE_DIR})
  set_property(SOURCE src/console/posix/terminfo.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS KVL_TERMINFO_LIBRARY="${KVL_TERMINFO_LIBRARY}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

# kvlcmd is linked with the C library inside it (a static PIE): kvl starts it
# once per run, and loading and relocating the shared C library took about
# 7 % of a run over a directory of 1,000 entries. It needs nothing of the C library
# that loads modules at run time (no name services, no iconv). kvl stays
# dynamic: it loads terminfo with dlopen. Not with the sanitizers, whose
# run-times are shared libraries, nor with another compiler than GCC, whose
# C++ library may not come as an archive.
check_linker_flag(CXX "-static-pie" KVL_HAS_STATIC_PIE)
if(KVL_HAS_STATIC_PIE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KVL_SANITIZE)
  set(KVL_STATIC_INTERPRETER ON)
endif()
function(kvl_host_interpreter target)
  if(KVL_STATIC_INTERPRETER)
    set_target_properties(${target} PROPERTIES KVL_STATIC_PIE ON)
    target_link_options(${target} PRIVATE -static-pie)
  endif()
endfunction()

# Its tests (paths in tests/): the host's parts of the shared test programs,
# and its own programs (tests/posix_tests.cmake), among them the host
# programs the cross builds' tests run.
set(KVL_HOST_TESTS tests)
set(KVL_HOST_TEST_PROGRAMS posix_tests.cmake)
set(KVL_HOST_SUPPORT_TEST_SOURCES
  support/pseudo_terminal.cpp
  support/sanitizer_log.cpp
  support/spawn.cpp
  support/temp_dir.cpp)
set(KVL_HOST_PLATFORM_TEST_SOURCES
  platform/posix/child_process_test.cpp
  platform/posix/directory_lock_test.cpp
  platform/posix/entry_search_test.cpp
  platform/posix/posix_file_test.cpp
  platform/posix/posix_system_test.cpp
  platform/posix/terminal_query_test.cpp)
# The terminal back end, against terminfo's own entries.
set(KVL_HOST_CONSOLE_TEST_SOURCES console/posix/terminal_display_test.cpp)

# A test program that runs kvl can hold kvl at one of its file operations
# (tests/support/file_gate.cpp).
function(kvl_host_runs_kvl target)
  target_compile_definitions(${target} PRIVATE FILE_GATE="$<TARGET_FILE:file_gate>")
  add_dependencies(${target} file_gate)
endfunction()
