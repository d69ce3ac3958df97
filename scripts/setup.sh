#!/usr/bin/env bash
# Installs every system package the project needs on a fresh Debian machine.
# Idempotent, and silent when everything is already there.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev     # native build, sanitizers, libFuzzer
  libgtest-dev libgmock-dev                    # unit tests (and sources for the cross build)
  g++-mingw-w64-i686-posix                     # the shipped 32-bit Quorvel.exe
  g++-mingw-w64-x86-64-posix                   # the same sources for 64-bit Wine
  wine wine64                                  # Windows-side and end-to-end tests
  xvfb trayer xdotool x11-apps imagemagick     # a display, a tray host, screenshots
  fonts-ipafont-gothic                         # Japanese text on that display
  pkg-config libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-randr0-dev  # the X11 services
  openbox x11-utils x11-xserver-utils          # a real window manager, xprop, xrandr for its tests
  wmctrl                                       # the shell tool the X11 benchmark measures beside quorvel
  qt6-base-dev qt6-qpa-plugins                 # the native program's tray icon, menus and dialogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Then 32-bit Wine for the shipped 32-bit build (it says so where it cannot).
[ ${#missing[@]} -eq 0 ] && exec "$(dirname "$0")/setup-wine32.sh"

echo "setup: installing ${missing[*]}"
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
exec "$(dirname "$0")/setup-wine32.sh"
