#!/usr/bin/env bash
# Runs a command on a private X display with a real EWMH window manager:
# Xvfb, openbox (minimize animation off, two virtual desktops, no margins) and
# an XEmbed tray host docked at the bottom right without reserving space.
#   scripts/with-openbox.sh <command> [args...]
# Environment: QUORVEL_SCREEN (default 1280x1024x24), QUORVEL_TRAY=0 for no
# tray host, QUORVEL_KEEP_LOG=1 to keep the window manager's log. The command
# sees DISPLAY; the display and everything on it go when it ends.
set -euo pipefail
screen=${QUORVEL_SCREEN:-1280x1024x24}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-openbox.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ "${QUORVEL_KEEP_LOG:-0}" = 1 ] && echo "with-openbox: log in $work/openbox.log" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it once it
# accepts connections: two runs started together cannot take the same one.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp +extension RANDR 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "with-openbox: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
# The session is X11, whatever the calling desktop is.
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>2</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <dock><noStrut>yes</noStrut></dock>
  <keyboard></keyboard>
  <mouse></mouse>
  <applications></applications>
</openbox_config>
XML
# openbox looks for its menu and autostart under XDG_CONFIG_HOME: a private one.
XDG_CONFIG_HOME="$work" openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
# Tests that play a window manager that carries out nothing stop this one.
export QUORVEL_WM_PID=$!
# Ready when the window manager names its check window on the root.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
  echo "with-openbox: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

if [ "${QUORVEL_TRAY:-1}" != 0 ]; then
  # A dock window (never a target), without a strut, so the work area stays
  # the whole screen unless a test adds a panel.
  trayer --edge bottom --align right --widthtype pixel --width 40 --heighttype pixel --height 20 \
         --SetDockType true --SetPartialStrut false --transparent false >/dev/null 2>&1 &
  pids+=($!)
fi

set +e
"$@"
rc=$?
set -e
exit $rc
