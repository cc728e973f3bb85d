# The MS-DOS host: KVL.COM in the tiny model (toolchain cmake/dos-i386.cmake),
# DosSystem and the DOS build's run-time, the video-memory console, the tests
# under DOSBox and the FreeDOS-layout package. COMMAND.COM is the
# interpreter there: no kvlcmd.
enable_language(ASM)

set(KVL_HOST_PLATFORM_SOURCES
  src/platform/dos/break_keys.cpp
  src/platform/dos/dos_api.cpp
  src/platform/dos/dos_error.cpp
  src/platform/dos/dos_file.cpp
  src/platform/dos/dos_system.cpp
  src/platform/dos/entry_search.cpp
  src/platform/dos/failure_trap.cpp
  src/platform/dos/heap.cpp
  src/platform/dos/help_request.cpp
  src/platform/dos/host.cpp
  src/platform/dos/machine_state.cpp
  src/platform/dos/program_start.cpp
  src/platform/dos/runtime.cpp
  src/platform/dos/start.S
  src/platform/dos_error_codes.cpp
  src/platform/first_fit_heap.cpp
  src/platform/jump_trap.cpp)
set(KVL_HOST_CONSOLE_SOURCES
  src/console/dos/display_choice.cpp
  src/console/dos/video_display.cpp)
set(KVL_HOST_BUILDS_KVLCMD OFF)
# Its tests run KVL.COM under an emulator, each group from a directory of
# its own; their test programs are host programs of the build that
# KVL_HOST_BUILD names (cmake/host_build.cmake).
set(KVL_HOST_TESTS tests/dosbox tests/msdos tests/t86)
set(KVL_HOST_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/dos_package.cmake)
set(KVL_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/com.ld)

function(kvl_host_console_setup target)
endfunction()

function(kvl_host_program target)
  kvl_dos_com(${target} KVL.COM)
endfunction()

# A .COM program from an ELF executable: linked with the linker script at
# 100h, then its loaded sections copied out flat.
function(kvl_dos_com target com_name)
  target_link_options(${target} PRIVATE -T ${KVL_DOS_LINKER_SCRIPT})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${KVL_DOS_LINKER_SCRIPT} SUFFIX .elf)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/${com_name}
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${com_name}
    VERBATIM)
endfunction()
