# Debian's mingw-w64 cross toolchain for 64-bit Windows: the same sources under
# 64-bit Wine, natively on every machine (the 32-bit build may be emulated).
set(QUORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
