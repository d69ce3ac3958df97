#!/usr/bin/env bash
# Exits 0 when 32-bit Windows programs can run under Wine here (natively or
# through the emulator that scripts/setup-wine32.sh registers), so the 32-bit
# build can be tested and run. QUORVEL_WIN32=0 says no.
#   --how  also prints how: "emulated by qemu-i386" or "native 32-bit code"
[ "${QUORVEL_WIN32:-1}" != 0 ] && [ -x /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine64 ] &&
  /usr/lib/wine/wine --version >/dev/null 2>&1 || exit 1
if [ "${1:-}" = --how ]; then
  if grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then echo "emulated by qemu-i386"; else echo "native 32-bit code"; fi
fi
exit 0
