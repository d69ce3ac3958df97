#!/usr/bin/env bash
# Starts the native Linux Quorvel, build/linux-x11/quorvel (`make run` builds
# it first).
#   With an X11 display ($DISPLAY set and reachable): Quorvel starts on it,
#   puts its icon in the desktop's tray and tidies your own windows until you
#   choose "Quorvel終了(&X)" from its right-click menu. In a Wayland session
#   it runs on XWayland and can reach only the windows of X programs.
#   Without a display: a short demonstration on a private virtual display
#   with openbox, a tray host and a few real X11 programs' windows, which
#   Quorvel tiles and cascades by its tray menus' access keys; screenshots
#   are saved and their paths printed.
# Environment: QUORVEL_DEMO_DIR (where the screenshots go, default build/demo).
# The Windows program under Wine is `make run-windows` (scripts/run-windows.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/linux-x11
exe=$build/quorvel
[ -x "$exe" ] || { echo "run: $exe is missing; run 'make run' to build it first" >&2; exit 1; }

if [ "${1:-}" != "--demo-inside" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  if [ -n "${WAYLAND_DISPLAY:-}" ] || [ "${XDG_SESSION_TYPE:-}" = wayland ]; then
    echo "run: this is a Wayland session: Quorvel runs on XWayland ($DISPLAY) and can tidy only the windows"
    echo "run: of X programs (XWayland); windows of Wayland programs are out of its reach."
  fi
  # Run from .run/, outside build/: the settings made here outlive `make clean`.
  run=$here/.run
  mkdir -p "$run"
  [ -e "$run/Quorvel.ini" ] || [ ! -e "$build/Quorvel.ini" ] || cp "$build/Quorvel.ini" "$run/Quorvel.ini"
  cp "$exe" "$run/quorvel.new" && mv -f "$run/quorvel.new" "$run/quorvel"
  echo "run: Quorvel starts on display $DISPLAY with its icon in the tray (without a tray it says so);"
  echo "run: end it with Quorvel終了(&X) in its right-click menu, or with: $run/quorvel exit"
  echo "run: its commands as verbs from a shell or a key binding: $run/quorvel --help"
  echo "run: its settings file: $run/Quorvel.ini"
  exec "$run/quorvel"
fi

# --- No display: the scripted demonstration --------------------------------

# One of the sample windows is a plain X11 client of ours.
sample=$build/quorvel-test-window
[ -x "$sample" ] || { echo "run: $sample is missing; run 'make run' to build it first" >&2; exit 1; }

if [ "${1:-}" != "--demo-inside" ]; then
  echo "run: no display reachable (DISPLAY='${DISPLAY:-}'); showing a scripted demonstration on a virtual one."
  exec env QUORVEL_SCREEN=1024x768x24 "$here/scripts/with-openbox.sh" "$0" --demo-inside
fi

out=${QUORVEL_DEMO_DIR:-$here/build/demo}
mkdir -p "$out"
rm -f "$out"/quorvel-demo-*.png

# Quorvel runs from a fresh folder, so it starts with default settings and
# leaves its Quorvel.ini there, not in the build tree.
work=$(mktemp -d)
pids=()
quorvel_pid=
finish() {
  [ -n "$quorvel_pid" ] && kill "$quorvel_pid" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
cp "$exe" "$work/quorvel"

# Waits (up to $2 tenths of a second) until the command in $1 succeeds.
wait_for() {
  local tries=$2
  until eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

shots=()
shot() {
  local file="$out/quorvel-demo-$((${#shots[@]} + 1))-$1.png"
  xwd -root -silent | convert xwd:- "$file"
  shots+=("$file")
}

# The tray icon: the window docked inside the tray host's panel (a child of
# it in the tree, so more deeply indented than the panel's own line). Its
# position is read from the tree, which gives root coordinates.
icon_centre() {
  xwininfo -root -tree | awk '
    /"panel"/ { depth = index($0, "0x"); next }
    depth && index($0, "0x") && index($0, "0x") <= depth { exit }
    depth && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
      split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
      if (f[1] > 8 && f[2] > 8) { print int(f[5] + f[1] / 2), int(f[6] + f[2] / 2); exit }
    }'
}

# The pop-up menu: a window of Quorvel's that the window manager does not
# manage (override-redirect) and that is on screen.
menu_open() {
  local w
  for w in $(xwininfo -root -children | awk '/"quorvel"/ { print $1 }'); do
    xwininfo -id "$w" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null &&
      xwininfo -id "$w" | grep 'Override Redirect State: yes' >/dev/null && return 0
  done
  return 1
}

# What a person does: press a button on the tray icon (3: the full menu,
# 1: the short one), then the item's access key. A third argument names a
# screenshot taken while the menu is open.
menu() {
  local button=$1 key=$2 x y
  read -r x y <<<"$(icon_centre)"
  xdotool mousemove "$x" "$y" click "$button"
  wait_for menu_open 50 || { echo "run: the tray menu did not open" >&2; return 1; }
  [ -n "${3:-}" ] && { sleep 0.3; shot "$3"; }
  xdotool key "$key"
  # The hand leaves the icon (its tip would cover the screenshots).
  xdotool mousemove 900 500
  settle
}

# Waits until the sample windows have stopped moving, at most about ten seconds.
settle() {
  local before="" now
  sleep 0.4
  for _ in $(seq 1 40); do
    now=$(xwininfo -root -tree | grep -E '"(xclock|xlogo|xeyes|Calculator|Notes)"' || true)
    [ -n "$now" ] && [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.25
  done
}

# A desktop's colour behind the windows, and real X11 programs' windows on
# it, placed loosely as a desktop gathers them.
xsetroot -solid '#3a6ea5'
xclock -geometry 300x220+40+40 &
pids+=($!)
xlogo -geometry 260x240+200+120 &
pids+=($!)
xeyes +shape -geometry 320x200+380+60 &
pids+=($!)
xcalc -geometry +560+260 &
pids+=($!)
"$sample" --title Notes --geometry 360x260+120+380 >/dev/null &
pids+=($!)

"$work/quorvel" &
quorvel_pid=$!

for title in xclock xlogo xeyes Calculator Notes; do
  # grep reads the whole tree: with pipefail, a grep -q that stops early
  # fails the pipeline whenever xwininfo is still writing (SIGPIPE).
  wait_for "xwininfo -root -tree | grep -F '\"$title\"' >/dev/null" 300 ||
    { echo "run: the sample window $title did not appear" >&2; exit 1; }
done
wait_for '[ -n "$(icon_centre)" ]' 300 || { echo "run: Quorvel's tray icon did not appear" >&2; exit 1; }
settle
shot start
menu 3 t menu-right
shot tiled
menu 1 Escape menu-left
menu 3 c
shot cascaded
menu 3 x
wait_for '! kill -0 "$quorvel_pid" 2>/dev/null' 100 || echo "run: Quorvel did not end from its exit item" >&2
rc=0
wait "$quorvel_pid" || rc=$?
quorvel_pid=
[ "$rc" -eq 0 ] || echo "run: Quorvel ended with $rc" >&2

echo "run: screenshots of the demonstration:"
printf '  %s\n' "${shots[@]}"
