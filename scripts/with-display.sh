#!/usr/bin/env bash
# Runs a command with a private X display for Wine: Xvfb at 1024x738 (so the
# work area is 0,0-1024,738), an XEmbed tray host so Wine docks tray icons
# instead of opening a window of its own, a ready Wine prefix, and a private
# D-Bus session bus that can start no service.
#   scripts/with-display.sh <command> [args...]
# Environment: QUORVEL_SCREEN (default 1024x738x24), WINEPREFIX (default
# build/wineprefix in the repository).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
screen=${QUORVEL_SCREEN:-1024x738x24}
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's own dwmapi, though the stand-in lies in the system folder; the runs
# with the stand-ins ask for it (dwmapi=n,b).
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;dwmapi=b}

# The server picks a free display number itself and writes it once it
# accepts connections: two runs started together cannot take the same one.
display_file=$(mktemp)
bus_dir=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
tray_pid=
bus_pid=
cleanup() {
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$display_file"
  rm -rf "$bus_dir"
}
trap cleanup EXIT
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$display_file")

# The tray host sits at the bottom right, out of the way of the work area
# tests rely on (no window manager reserves space for it).
trayer --edge bottom --align right --widthtype pixel --width 40 --heighttype pixel --height 20 \
       --SetDockType false --SetPartialStrut false --transparent false >/dev/null 2>&1 &
tray_pid=$!

# Where 32-bit Wine runs, wineboot makes the prefix WoW64 (32-bit system
# files beside the 64-bit ones) and the 32-bit build runs in it too; a prefix
# made before 32-bit Wine was installed lacks them and is made anew.
if [ -f "$WINEPREFIX/.quorvel-ready" ] && [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] &&
   "$here/scripts/win32-ready.sh"; then
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/.quorvel-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wine=/usr/lib/wine/wine64
  "$wine" wineboot -i >/dev/null 2>&1 || true
  # Wine's own interface font (menus, captions, message boxes) has no Japanese;
  # Windows links its UI font to a Japanese one, so do the same here.
  for face in Tahoma 'Microsoft Sans Serif'; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1 || true
  done
  # No window manager runs on the display: Wine draws frames and captions
  # itself, as Windows would, and does not wait for a manager on every hide.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 || true
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$WINEPREFIX/.quorvel-ready"
fi

# A session bus of its own that can start no service: a notification daemon
# of the machine's or the caller's own session bus stays out of the tests.
. "$here/scripts/session-bus.sh"
mkdir "$bus_dir/services"
bus_config "$bus_dir" >"$bus_dir/bus.conf"

dbus-daemon --config-file="$bus_dir/bus.conf" --nofork --nopidfile --print-address=3 3>"$bus_dir/address" \
  >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 1 200); do
  [ -s "$bus_dir/address" ] && break
  sleep 0.05
done
[ -s "$bus_dir/address" ] || { echo "with-display: dbus-daemon did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus_dir/address")
export DBUS_SESSION_BUS_ADDRESS

# The stand-ins of Windows 10 and 11's desktop window manager and virtual
# desktops (tests/standins), as built by each Windows preset: each width in
# its own system folder, the manager's class registered in both registry
# views. They change nothing until a run asks for them (cmake/EndToEnd.cmake).
standins_ready=$WINEPREFIX/.quorvel-standins
for pair in windows64:system32 windows:syswow64; do
  from=$here/build/${pair%%:*}/standins
  to=$WINEPREFIX/drive_c/windows/${pair##*:}
  [ -d "$to" ] || continue
  for dll in dwmapi.dll quorvel-test-vdm.dll; do
    if [ -f "$from/$dll" ] && ! cmp -s "$from/$dll" "$to/$dll"; then cp "$from/$dll" "$to/$dll"; fi
  done
done
if [ ! -f "$standins_ready" ]; then
  key='HKLM\Software\Classes\CLSID\{AA509086-5CA9-4C25-8F95-589D3C07B48A}\InprocServer32'
  for view in 64 32; do
    /usr/lib/wine/wine64 reg add "$key" /ve /d 'C:\windows\system32\quorvel-test-vdm.dll' /f /reg:$view >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 reg add "$key" /v ThreadingModel /d Both /f /reg:$view >/dev/null 2>&1 || true
  done
  wineserver -w || true
  touch "$standins_ready"
fi

set +e
"$@"
rc=$?
set -e
exit $rc
