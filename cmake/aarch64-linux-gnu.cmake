# Cross-compiling for 64-bit ARM Linux (Debian's arm64) with Debian's cross
# toolchain (crossbuild-essential-arm64) against the arm64 development
# packages that multiarch installs beside the machine's own:
#
#   cmake -S . -B build-arm64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#     -DQUORVA_TESTS=OFF -DQUORVA_BENCH=OFF -DQUORVA_TOOLS=OFF
#
# Its programs run here under qemu-user (Debian's qemu-user), which finds
# the arm64 libraries where multiarch put them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(PKG_CONFIG_EXECUTABLE ${triple}-pkg-config CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
