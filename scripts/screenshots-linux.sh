#!/usr/bin/env bash
# Takes the Linux edition's pictures in docs/screenshots (linux-*.png): the
# tray icon, both tray menus and the four dialogs of the native program
# (build/linux-x11/quorvel) on a private display with openbox and a tray
# host, driven as a person would: a click on the docked icon, the items'
# access keys, the dialogs' keys.
#   scripts/screenshots-linux.sh [build-dir]     (default build/linux-x11)
# Every dialog is closed again by its keys (Esc, Enter) or its picture, and
# the program is ended from its menu; the script fails if the exit code is not
# 0 or the settings file was not written.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/linux-x11}" && pwd)

if [ -z "${QUORVEL_SCREENSHOTS_INSIDE:-}" ]; then
  exec env QUORVEL_SCREENSHOTS_INSIDE=1 QUORVEL_SCREEN=1024x768x24 QUORVEL_TRAY=0 \
    "$here/scripts/with-openbox.sh" "$0" "$build"
fi

out=$here/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
cp "$build/quorvel" "$work/"
xsetroot -solid '#3a6ea5'
# A panel along the bottom that reserves its strip, as a desktop's does: the
# dialogs open just above it, by the tray icon.
trayer --edge bottom --align right --widthtype pixel --width 40 --heighttype pixel --height 20 \
       --SetDockType true --SetPartialStrut true --transparent false >/dev/null 2>&1 &
tray=$!
trap 'kill $tray 2>/dev/null || true; rm -rf "$work"' EXIT

wait_for() {
  local tries=$2
  until eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Saves the screen, cut to the rectangle "x y width height" with a margin.
shot() {
  local name=$1 x y w h m=12
  read -r x y w h
  local l=$((x > m ? x - m : 0)) t=$((y > m ? y - m : 0))
  local r=$((x + w + m > 1024 ? 1024 : x + w + m)) b=$((y + h + m > 768 ? 768 : y + h + m))
  xwd -root -silent | convert xwd:- -crop "$((r - l))x$((b - t))+$l+$t" +repage "$out/$name.png"
  echo "screenshots: $name.png"
}

# The docked icon's rectangle (root coordinates), from the tray host's tree.
icon_rect() {
  xwininfo -root -tree | awk '
    /"panel"/ { depth = index($0, "0x"); next }
    depth && index($0, "0x") && index($0, "0x") <= depth { exit }
    depth && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
      split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
      if (f[1] > 8 && f[2] > 8) { print f[5], f[6], f[1], f[2]; exit }
    }'
}

# The open pop-up menu's rectangle: Quorvel's unmanaged window on screen.
menu_rect() {
  local w info
  for w in $(xwininfo -root -children | awk '/"quorvel"/ { print $1 }'); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" &&
      awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' <<<"$info" && return 0
  done
  return 1
}

# A dialog's frame rectangle: its client window (found by the form's class
# in WM_CLASS) widened by the window manager's frame extents.
dialog_rect() {
  local w info
  w=$(xdotool search --onlyvisible --classname "$1" | head -1)
  [ -n "$w" ] || return 1
  info=$(xwininfo -id "$w")
  read -r l r t b < <(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
       /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x - l, y - t, w + l + r, h + t + b }' <<<"$info"
}

click_icon() {
  local x y w h
  read -r x y w h <<<"$(icon_rect)"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
  wait_for 'menu_rect >/dev/null' 50 || { echo "screenshots: the tray menu did not open" >&2; exit 1; }
  sleep 0.3
}

"$work/quorvel" &
quorvel=$!
wait_for '[ -n "$(icon_rect)" ]' 300 || { echo "screenshots: the tray icon did not appear" >&2; exit 1; }
sleep 0.5
read -r x y w h <<<"$(icon_rect)"
# The tray host's corner, the icon shown enlarged.
xwd -root -silent | convert xwd:- -crop 80x40+944+728 +repage -scale 300% "$out/linux-tray.png"
echo "screenshots: linux-tray.png"

click_icon 1
menu_rect | shot linux-menu-left
xdotool key Escape
click_icon 3
menu_rect | shot linux-menu-right
xdotool key Escape

# Opens a dialog from a tray menu (the button, then the item's access key),
# saves it, and closes it again by the keys that follow (or a click).
dialog_shot() {
  local name=$1 class=$2 button=$3 key=$4 close=$5
  click_icon "$button"
  xdotool key "$key"
  wait_for "dialog_rect $class >/dev/null" 50 || { echo "screenshots: $class did not open" >&2; exit 1; }
  xdotool mousemove 600 200
  sleep 0.5
  dialog_rect "$class" | shot "$name"
  if [ "$close" = click ]; then
    read -r x y w h <<<"$(dialog_rect "$class")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  else
    xdotool key "$close"
  fi
  wait_for "! dialog_rect $class >/dev/null" 50 || { echo "screenshots: $class did not close" >&2; exit 1; }
}
dialog_shot linux-dialog-close TForm5 1 w Escape
dialog_shot linux-dialog-arrange TForm3 1 a Return
dialog_shot linux-dialog-environment TForm7 3 k Escape
dialog_shot linux-dialog-about TForm2 3 a click

click_icon 3
xdotool key x
rc=0
wait "$quorvel" || rc=$?
[ "$rc" -eq 0 ] || { echo "screenshots: quorvel ended with $rc" >&2; exit 1; }
[ -f "$work/Quorvel.ini" ] || { echo "screenshots: no Quorvel.ini written" >&2; exit 1; }
echo "screenshots: quorvel ended with 0 and wrote Quorvel.ini"
