# Toolchain for KVL.COM: Debian's own g++ generating real-mode code for a
# 386 (-m16), freestanding, in the tiny model: code, data, heap and stack in
# one 64 KiB segment starting at 100h (src/platform/dos/com.ld). Nothing of the
# compiled C++ library or of a C library is linked: the run-time is
# src/platform/dos/.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KVL_HOST dos)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# A test program can't be linked without the run-time: the compilers are
# checked by compiling only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -fno-gnu-unique: without it GNU ld writes 0 into 16-bit references to an
# inline variable whose COMDAT copy it dropped, with no error at all.
set(KVL_DOS_FLAGS
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -ffunction-sections -fdata-sections -fno-gnu-unique")
set(CMAKE_CXX_FLAGS_INIT "${KVL_DOS_FLAGS}")
set(CMAKE_C_FLAGS_INIT "${KVL_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
