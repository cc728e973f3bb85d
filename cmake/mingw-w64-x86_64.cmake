# Cross build for 64-bit Windows with mingw-w64 on Debian.
# The -posix compilers by name: the plain x86_64-w64-mingw32-g++ may be the
# win32 thread model, which has no std::thread (GoogleTest needs it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the .exe files then need only system DLLs (without it wine ends
# them with status 53, a DLL not found).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_STRIP x86_64-w64-mingw32-strip)
