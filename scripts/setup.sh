#!/usr/bin/env bash
# Installs every system package the project needs on a fresh Debian machine.
# Idempotent, and silent when everything is already there.
#   scripts/setup.sh            everything (make test, make run-windows)
#   scripts/setup.sh --native   only what the native Linux program needs to be
#                               built and run, its demo included (make run,
#                               make install, make package)
set -euo pipefail

native=(
  cmake make g++ python3                       # the native build, the icon for the desktop
  libgtest-dev libgmock-dev                    # the linux-x11 tree builds its tests too
  pkg-config libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-randr0-dev  # the X11 services
  qt6-base-dev qt6-qpa-plugins                 # the native program's tray icon, menus, dialogs, D-Bus
  xvfb trayer xdotool x11-apps imagemagick     # a display, a tray host, screenshots (the demo)
  fonts-ipafont-gothic                         # Japanese text on that display
  openbox x11-utils x11-xserver-utils          # a real window manager, xprop, xrandr
  dbus-daemon dbus-bin python3-dbus python3-gi # each test desktop's own session bus and its stand-in notification service
  dpkg-dev desktop-file-utils                  # the Debian package: shlibdeps, the launcher's check
)
packages=("${native[@]}"
  clang libclang-rt-14-dev                     # sanitizers, libFuzzer
  g++-mingw-w64-i686-posix                     # the shipped 32-bit Quorvel.exe
  g++-mingw-w64-x86-64-posix                   # the same sources for 64-bit Wine
  wine wine64                                  # Windows-side and end-to-end tests
  xfwm4 xfce4-panel                            # a status notifier tray on a session bus of its own
  lxqt-panel                                   # a status notifier tray that reads the item's menu once
  wmctrl                                       # the shell tool the X11 benchmark measures beside quorvel
  icewm                                        # a taskbar without a strut: the work area its window manager publishes
  kwin-x11 kwin-style-breeze i3-wm             # the other desktops of the end-to-end pass (make test-x11-desktops)
  fluxbox awesome                              # two more desktops of the end-to-end pass (scripts/with-desktop.sh)
  xterm                                        # a window in character cells, to try tile by hand as the pass does
)
if [ "${1:-}" = --native ]; then
  packages=("${native[@]}")
  # Nothing of Wine's: no 32-bit Wine set-up afterwards either.
  wine32=true
else
  wine32="$(dirname "$0")/setup-wine32.sh"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Then 32-bit Wine for the shipped 32-bit build (it says so where it cannot).
[ ${#missing[@]} -eq 0 ] && exec $wine32

echo "setup: installing ${missing[*]}"
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
exec $wine32
