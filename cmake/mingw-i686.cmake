# Debian's mingw-w64 cross toolchain for 32-bit Windows: the shipped Quorvel.exe.
set(QUORVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
