#!/usr/bin/env bash
# Runs a command on a private X display with the XFCE desktop's own parts:
# Xvfb, a private D-Bus session bus, xfwm4 (no compositor) and xfce4-panel
# along the bottom edge holding only its status tray, which is a
# StatusNotifierItem host (and the StatusNotifierWatcher) on that bus.
#   scripts/with-xfce.sh <command> [args...]
# Environment: QUORVEL_SCREEN (default 1280x1024x24), QUORVEL_KEEP_LOG=1 to
# keep the desktop's logs, QUORVEL_NOTIFICATIONS=0 for no notification
# service. The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# QUORVEL_NOTIFICATIONS_LOG and QUORVEL_WM_PID (as with-desktop.sh gives
# them); the display, the bus and everything on them go when it ends.
set -euo pipefail
. "$(dirname "$0")/desktop-session.sh"
desktop_begin xfce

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

start_bus org.xfce.Xfconf

xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
started
export QUORVEL_WM_PID=$!
await_window_manager "$work/xfwm4.log"

xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
started
await_status_notifier_host "$work/panel.log"

run_command "$@"
