# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, for std::thread and std::mutex):
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DQUORVA_MINGW_PREFIX=<folder of scripts/mingw-deps.sh>
#
# Everything is linked statically, the compiler's own runtime too, so the
# program imports only Windows' own libraries. QUORVA_MINGW_PREFIX is the
# folder where SDL2 and libpng were built (scripts/mingw-deps.sh); zlib is
# Debian's libz-mingw-w64-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# The folder of the dependencies built from source, passed on to the checks
# that CMake compiles on its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVA_MINGW_PREFIX)
if(NOT QUORVA_MINGW_PREFIX AND DEFINED ENV{QUORVA_MINGW_PREFIX})
  set(QUORVA_MINGW_PREFIX $ENV{QUORVA_MINGW_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(QUORVA_MINGW_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUORVA_MINGW_PREFIX})
  # pkg-config looks at the cross libraries alone.
  set(ENV{PKG_CONFIG_LIBDIR} ${QUORVA_MINGW_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries before import libraries of DLLs (the platform's own
# settings come later and put them back for most searches; FindZLIB has its
# own switch).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)
