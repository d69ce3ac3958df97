#!/usr/bin/env bash
# Runs a command on a private X display with the XFCE desktop's own parts:
# Xvfb, a private D-Bus session bus, xfwm4 (no compositor) and xfce4-panel
# along the bottom edge holding only its status tray, which is a
# StatusNotifierItem host (and the StatusNotifierWatcher) on that bus.
#   scripts/with-xfce.sh <command> [args...]
# Environment: QUORVEL_SCREEN (default 1280x1024x24), QUORVEL_KEEP_LOG=1 to
# keep the desktop's logs. The command sees DISPLAY and
# DBUS_SESSION_BUS_ADDRESS; the display, the bus and everything on them go
# when it ends.
set -euo pipefail
screen=${QUORVEL_SCREEN:-1280x1024x24}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-xfce.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ "${QUORVEL_KEEP_LOG:-0}" = 1 ] && echo "with-xfce: logs in $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 10 s for a condition (a command that succeeds once it holds).
await() {
  for _ in $(seq 1 200); do "$@" && return 0; sleep 0.05; done
  "$@"
}

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp +extension RANDR 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
await test -s "$work/display" || { echo "with-xfce: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

# The desktop's settings live in a private home: xfconfd, which the bus
# starts on demand, reads the panel's layout from there.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        <value type="double" value="0.2"/><value type="double" value="0.2"/>
        <value type="double" value="0.2"/><value type="double" value="1"/>
      </property>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="use_compositing" type="bool" value="false"/>
    <property name="workspace_count" type="int" value="2"/>
    <property name="box_move" type="bool" value="false"/>
  </property>
</channel>
XML

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
await test -s "$work/bus" || { echo "with-xfce: dbus-daemon did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
pids+=($!)
await sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" || {
  echo "with-xfce: xfwm4 did not start" >&2; cat "$work/xfwm4.log" >&2; exit 1; }

xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
pids+=($!)
# Ready when the panel's tray has taken the watcher's name and registered as
# its host.
host_ready() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}
await host_ready || {
  echo "with-xfce: xfce4-panel's status tray did not start" >&2; cat "$work/panel.log" >&2; exit 1; }

set +e
"$@"
rc=$?
set -e
exit $rc
