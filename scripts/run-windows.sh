#!/usr/bin/env bash
# Starts Quorvel.exe under Wine (`make run-windows` builds it first).
#   With a display ($DISPLAY set and reachable): Quorvel starts on it and sits
#   in its tray until you choose "Quorvel終了(&X)" from the right-click menu.
#   Without one: a short demonstration on a private virtual display. A few
#   sample windows are opened, tiled and then cascaded by clicking Quorvel's
#   tray icon and pressing the menu items' keys, and screenshots are saved.
# Environment: QUORVEL_DEMO_DIR (where the screenshots go, default build/demo).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# The shipped Quorvel.exe is the 32-bit one: it runs whenever this machine can
# run 32-bit Wine (scripts/setup-wine32.sh sets that up, emulated where the
# kernel runs no 32-bit code). 64-bit Wine starts either build.
wine=/usr/lib/wine/wine64
if "$here/scripts/win32-ready.sh" && [ -f "$here/build/windows/Quorvel.exe" ]; then
  exe=$here/build/windows/Quorvel.exe
  [ "${1:-}" = "--demo-inside" ] ||
    echo "run: using the shipped 32-bit build, $exe ($("$here/scripts/win32-ready.sh" --how))"
else
  exe=$here/build/windows64/Quorvel.exe
  if [ "${1:-}" != "--demo-inside" ]; then
    echo "run: using the 64-bit build of the same sources, $exe:"
    echo "run: 32-bit Wine cannot start here (make setup says why)."
  fi
fi
[ -f "$exe" ] || { echo "run: $exe is missing; run 'make run-windows' to build it first" >&2; exit 1; }

if [ "${1:-}" != "--demo-inside" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # A prefix of its own: Wine keeps one desktop per prefix, and a Quorvel
  # running in the tests' prefix would meet their windows and hold the
  # single-instance mutex they need.
  export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix-run}
  # A prefix made before 32-bit Wine was installed has no 32-bit system files.
  if [ "$exe" = "$here/build/windows/Quorvel.exe" ] && [ -f "$WINEPREFIX/system.reg" ] &&
     [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "run: $WINEPREFIX has no 32-bit part; making it anew"
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "run: preparing the Wine prefix $WINEPREFIX (once)"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    # Wine's interface font has no Japanese; link it to one, as Windows does.
    for face in Tahoma 'Microsoft Sans Serif'; do
      "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1 || true
    done
  fi
  echo "run: Quorvel is in the tray of display $DISPLAY; end it with Quorvel終了(&X) in its right-click menu."
  exec "$wine" "$exe"
fi

# --- No display: the scripted demonstration --------------------------------

if [ "${1:-}" != "--demo-inside" ]; then
  echo "run: no display reachable (DISPLAY='${DISPLAY:-}'); showing a scripted demonstration on a virtual one."
  # A prefix of the demonstration's own, so it never meets a test run's
  # windows (Wine keeps one desktop per prefix). scripts/with-display.sh
  # prepares it for a display without a window manager.
  export WINEPREFIX=$here/build/wineprefix-demo
  exec "$here/scripts/with-display.sh" "$0" --demo-inside
fi

owner=$here/build/windows64/e2e_window_owner.exe
[ -f "$owner" ] || { echo "run: $owner is missing; run 'make build-windows64' first" >&2; exit 1; }
out=${QUORVEL_DEMO_DIR:-$here/build/demo}
mkdir -p "$out"
rm -f "$out"/quorvel-demo-*.png


# Quorvel runs from a fresh folder, so it starts with default settings and
# leaves its Quorvel.ini there, not in the build tree.
work=$(mktemp -d)
owner_pid=
quorvel_pid=
finish() {
  [ -n "$quorvel_pid" ] && kill "$quorvel_pid" 2>/dev/null || true
  [ -n "$owner_pid" ] && kill "$owner_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
cp "$exe" "$work/Quorvel.exe"

# Waits (up to $2 tenths of a second) until the command in $1 succeeds.
wait_for() {
  local tries=$2
  until eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

shot_number=0
shot() {
  shot_number=$((shot_number + 1))
  local file="$out/quorvel-demo-$shot_number-$1.png"
  xwd -root -silent | convert xwd:- "$file"
  shots+=("$file")
}
shots=()

# The tray icon: a window docked inside the tray host's panel (a child of
# it in the tree, so more deeply indented than the panel's own line).
icon_centre() {
  xwininfo -root -tree | awk '
    /"panel"/ { depth = index($0, "0x"); next }
    depth && index($0, "0x") && index($0, "0x") <= depth { exit }
    depth && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
      split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
      if (f[1] > 8 && f[2] > 8) { print int(f[5] + f[1] / 2), int(f[6] + f[2] / 2); exit }
    }'
}

# Wine's windows that are on screen without a window manager's frame, as
# "id area" lines: the pop-up menu is one of them.
shown_popups() {
  local w info
  for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info" &&
      awk -v id="$w" '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print id, w * h }' <<<"$info"
  done | sort
  return 0
}

# What a person does: right-click the tray icon, then press the item's key.
# With no window manager nobody gives the menu the keyboard focus, so it is
# handed over explicitly, as a click on the menu would. A second argument
# names a screenshot taken while the menu is open.
menu() {
  local x y before popup
  read -r x y <<<"$(icon_centre)"
  before=$(shown_popups)
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool click 3
  # The largest window that was not there before the click: the menu, not the
  # icon's tip.
  wait_for 'popup=$(comm -13 <(echo "$before") <(shown_popups) | sort -k2 -n -r | awk "NR == 1 && \$2 > 4000 { print \$1 }"); [ -n "$popup" ]' 50 ||
    { echo "run: the tray menu did not open" >&2; return 1; }
  [ -n "${2:-}" ] && { sleep 0.3; shot "$2"; }
  xdotool windowfocus "$popup"
  xdotool key "$1"
  # The hand leaves the icon (its tip would cover the screenshots).
  xdotool mousemove 960 600
  settle
}

# Waits until the sample windows have stopped moving (a busy machine can take
# a while to carry out a whole arrangement), at most about ten seconds.
settle() {
  local before="" now title
  sleep 0.5
  for _ in $(seq 1 40); do
    now=$(for title in Editor Mail Browser Terminal Notes; do
            xdotool search --onlyvisible --name "^$title\$" getwindowgeometry 2>/dev/null
          done)
    [ -n "$now" ] && [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.25
  done
}

"$wine" "$owner" "Editor:40,40,420,300" "Mail:160,110,380,260" "Browser:300,70,460,340" \
  "Terminal:420,260,360,240" "Notes:560,330,300,220" &
owner_pid=$!
"$wine" "$work/Quorvel.exe" &
quorvel_pid=$!

for title in Editor Mail Browser Terminal Notes; do
  wait_for "xdotool search --onlyvisible --name '^$title\$' >/dev/null" 300 ||
    { echo "run: the sample window $title did not appear" >&2; exit 1; }
done
wait_for '[ -n "$(icon_centre)" ]' 300 || { echo "run: Quorvel's tray icon did not appear" >&2; exit 1; }
sleep 0.5
shot start
menu t menu
shot tiled
menu c
shot cascaded
menu x
wait_for '! kill -0 "$quorvel_pid" 2>/dev/null' 100 || echo "run: Quorvel did not end from its exit item" >&2
quorvel_pid=

echo "run: screenshots of the demonstration:"
printf '  %s\n' "${shots[@]}"
