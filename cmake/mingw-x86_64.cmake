# Debian's mingw-w64 cross toolchain for 64-bit Windows. Machines whose kernel
# runs no 32-bit code cannot start 32-bit Wine, so the Windows-side tests run
# this build of the same sources under 64-bit Wine.
set(QUORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
