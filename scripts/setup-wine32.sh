#!/usr/bin/env bash
# Sets up 32-bit Wine so the shipped 32-bit Quorvel.exe can run in the tests
# (scripts/setup.sh calls this). Idempotent: each step runs only when its
# result is missing, and says what it did.
#
# Where the kernel runs no 32-bit code, the 32-bit Wine loader runs under
# qemu's user-mode emulator, registered through binfmt_misc. Bookworm's own
# qemu 7.2 ignores MAP_FIXED_NOREPLACE, which makes every Wine process spend a
# minute reserving its address space, so qemu comes from bookworm-backports.
# wine32 is installed beside wine64 of the same version: 64-bit Wine then
# starts 32-bit programs through it, and only they are emulated.
#
# Where this cannot be done (no root, no binfmt_misc, packages out of reach)
# it says so in one line and exits 0: the Windows tests then run the 64-bit
# build alone. QUORVEL_WIN32=0 skips it.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

cannot() {
  echo "setup: 32-bit Wine cannot be set up here ($1); the Windows tests run the 64-bit build only"
  exit 0
}

[ "${QUORVEL_WIN32:-1}" != 0 ] || { echo "setup: 32-bit Wine not set up (QUORVEL_WIN32=0); the Windows tests run the 64-bit build only"; exit 0; }

sudo=
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo="sudo -n"; else cannot "not root"; fi
fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# --- Packages -------------------------------------------------------------
backports=/etc/apt/sources.list.d/quorvel-bookworm-backports.sources
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
if ! grep -rqs --include='*.list' --include='*.sources' bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d; then
  [ -f "$keyring" ] || cannot "no Debian archive keyring at $keyring"
  printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' \
    "$keyring" | $sudo tee "$backports" >/dev/null || cannot "cannot add the bookworm-backports suite"
  echo "setup: added Debian's bookworm-backports suite ($backports) for qemu-user 10"
  fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386 || cannot "dpkg --add-architecture i386 failed"
  echo "setup: added the i386 architecture to dpkg"
  fi

# qemu-user older than 10 (bookworm's 7.2) is replaced by the backported one.
qemu_major=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null | sed -n 's/^[0-9]*://; s/\..*//p')
wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null)
[ -n "$wine_version" ] || cannot "wine64 is not installed"
# The X libraries the 32-bit Wine loads; wine32 only recommends them.
i386_packages=(wine32 libwine libxrandr2 libxrender1 libxi6 libxcursor1 libxfixes3 libxinerama1
               libxcomposite1 libxxf86vm1)
want=()
[ "${qemu_major:-0}" -ge 10 ] 2>/dev/null || want+=(qemu-user/bookworm-backports)
for p in "${i386_packages[@]}"; do
  installed "$p:i386" && continue
  # wine32 must be the very version of wine64: the two share one prefix.
  case $p in wine32|libwine) want+=("$p:i386=$wine_version") ;; *) want+=("$p:i386") ;; esac
done
if [ ${#want[@]} -gt 0 ]; then
  echo "setup: installing ${want[*]}"
  $sudo apt-get update -qq >/dev/null 2>&1 || cannot "apt-get update failed"
  $sudo apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null 2>&1 ||
    cannot "installing ${want[*]} failed"
  echo "setup: installed qemu-user $(dpkg-query -W -f='${Version}' qemu-user) and wine32 $(dpkg-query -W -f='${Version}' wine32:i386)"
fi

# --- Running 32-bit code ----------------------------------------------------
# A kernel with 32-bit support runs the loader natively; only where it cannot
# is the emulator registered.
loader=/usr/lib/wine/wine
if ! "$loader" --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e "$binfmt/status" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || cannot "binfmt_misc cannot be mounted"
    echo "setup: mounted binfmt_misc on $binfmt"
  fi
  if [ ! -e "$binfmt/qemu-i386" ]; then
    # The standard i386 ELF magic and mask (executables and shared objects).
    # F: the kernel opens qemu now, so it works inside any mount namespace;
    # P: the program keeps its own argv[0].
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:FP" | $sudo tee "$binfmt/register" >/dev/null 2>&1 ||
      cannot "the i386 format cannot be registered with binfmt_misc"
    echo "setup: registered i386 programs to /usr/bin/qemu-i386 (flags FP)"
  elif ! grep -qx enabled "$binfmt/qemu-i386"; then
    echo 1 | $sudo tee "$binfmt/qemu-i386" >/dev/null 2>&1 || cannot "the i386 format cannot be enabled"
    echo "setup: enabled the i386 format in binfmt_misc"
  fi
  "$loader" --version >/dev/null 2>&1 || cannot "the 32-bit Wine loader does not start"
fi
"$here/scripts/win32-ready.sh" || cannot "32-bit Wine does not start"
