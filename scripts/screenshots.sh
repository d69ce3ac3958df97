#!/usr/bin/env bash
# Takes the pictures in docs/screenshots: the tray icon, both tray menus and
# the four dialogs, from the real Quorvel.exe (64-bit build) under Wine on a
# private display, driven from outside by quorvel_poke.exe the way the shell
# and the keyboard would.
#   scripts/screenshots.sh [build-dir]     (default build/windows64)
# Every dialog is closed again by its keys (Esc, Enter) or its picture, and
# the program is ended from its menu; the script fails if the exit code is not
# 0 or the settings file was not written.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/windows64}" && pwd)

# Run the rest inside a private display (with-display.sh sets DISPLAY and the
# Wine prefix, and starts the tray host).
if [ -z "${QUORVEL_SCREENSHOTS_INSIDE:-}" ]; then
  exec env QUORVEL_SCREENSHOTS_INSIDE=1 "$here/scripts/with-display.sh" "$0" "$build"
fi

wine=/usr/lib/wine/wine64
out=$here/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quorvel.exe" "$work/"
poke() { "$wine" "$build/quorvel_poke.exe" "$@"; }

# Wine's own interface font (menus, captions, message boxes) has no Japanese;
# Windows links its UI font to a Japanese one, so do the same in this prefix.
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Microsoft Sans Serif' \
  /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1
# No window manager runs on the display: Wine draws the frames and captions
# itself, as Windows would, and does not wait for a manager to hide a window.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

# Saves the screen, cut to the rectangle "left top right bottom" with a margin.
shot() {
  local name=$1 l t r b m=12
  read -r l t r b < <(tr -d "\r")
  l=$((l > m ? l - m : 0)); t=$((t > m ? t - m : 0))
  r=$((r + m > 1024 ? 1024 : r + m)); b=$((b + m > 738 ? 738 : b + m))
  xwd -root -silent | convert xwd:- -crop "$((r - l))x$((b - t))+$l+$t" +repage "$out/$name.png"
  echo "screenshots: $name.png"
}

"$wine" "$work/Quorvel.exe" &
quorvel=$!
poke waitmain wait 1000
# The pointer where the tray icon sits (bottom right), as after a click on it.
xdotool mousemove 1012 728
# The tray host sits in the bottom right corner; the icon is shown enlarged.
xwd -root -silent | convert xwd:- -crop 80x40+944+698 +repage -scale 300% "$out/tray.png"
echo "screenshots: tray.png"

poke tray 513 waitmenu
poke menurect | shot menu-left
poke threadkey 27 waitnomenu

poke tray 516 waitmenu
poke menurect | shot menu-right
poke threadkey 27 waitnomenu

# Opens a dialog from a tray menu (the button's message, then the item's
# access key), saves it, and closes it again by the poke words that follow.
dialog_shot() {
  local name=$1 class=$2 button=$3 key=$4
  shift 4
  poke tray "$button" waitmenu char "$key" waitwin "$class" wait 300
  poke rect "$class" | shot "$name"
  poke "$@" waitgone "$class"
}
dialog_shot dialog-close TForm5 513 w key 27
dialog_shot dialog-arrange TForm3 513 a key 13
dialog_shot dialog-environment TForm7 516 k key 27
dialog_shot dialog-about TForm2 516 a click TForm2

poke tray 516 waitmenu char x
rc=0
wait "$quorvel" || rc=$?
[ "$rc" -eq 0 ] || { echo "screenshots: Quorvel.exe ended with $rc" >&2; exit 1; }
[ -f "$work/Quorvel.ini" ] || { echo "screenshots: no Quorvel.ini written" >&2; exit 1; }
echo "screenshots: Quorvel.exe ended with 0 and wrote Quorvel.ini"
