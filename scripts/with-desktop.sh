#!/usr/bin/env bash
# Runs a command on a private X display with one of the desktops Quorvel is
# tested on, each as a person would have it: a window manager and a tray.
#   scripts/with-desktop.sh DESKTOP <command> [args...]
#   openbox  openbox (minimize animation off, two virtual desktops, no
#            margins) and the trayer tray host
#   icewm    IceWM with its own taskbar along the bottom, whose tray holds
#            the icons
#   kwin     KDE's kwin (X11, compositing off) and the trayer tray host
#   i3       i3 with i3bar along the bottom, whose tray holds the icons
#   fluxbox  fluxbox with its own toolbar and tray (its settings in a private
#            home)
#   awesome  awesome with its default settings (floating layout), its bar
#            and tray at the top
#   lxqt     LXQt's panel, lxqt-panel, along the bottom with only its status
#            notifier tray (a StatusNotifierItem host and the watcher), on
#            openbox as LXQt starts it
#   xfce     xfwm4 and xfce4-panel along the bottom, whose status tray is a
#            StatusNotifierItem host on a private D-Bus session
#            (scripts/with-xfce.sh)
# Each runs on a private D-Bus session bus that can start none of the
# machine's services but the ones its desktop needs, with a stand-in
# notification service on it (scripts/desktop-session.sh, start_bus).
# Environment: QUORVEL_SCREEN (default 1280x1024x24), QUORVEL_TRAY=0 for no
# tray host (openbox only), QUORVEL_NOTIFICATIONS=0 for no notification
# service (notices then come as message boxes), QUORVEL_KEEP_LOG=1 to keep the
# desktop's logs. The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# QUORVEL_NOTIFICATIONS_LOG (the notifications given, one a line, unless
# QUORVEL_NOTIFICATIONS=0) and QUORVEL_WM_PID (tests that play a window
# manager that carries out nothing stop it); the display, the bus and
# everything on them go when it ends.
set -euo pipefail
desktop=${1:-}
shift || true
case "$desktop" in
  openbox|icewm|kwin|i3|fluxbox|awesome|lxqt) ;;
  xfce) exec "$(dirname "$0")/with-xfce.sh" "$@" ;;
  *) echo "usage: with-desktop.sh openbox|icewm|kwin|i3|fluxbox|awesome|lxqt|xfce <command> [args...]" >&2; exit 2 ;;
esac
. "$(dirname "$0")/desktop-session.sh"
desktop_begin "$desktop"
# The window managers look for their settings under XDG_CONFIG_HOME: a
# private one.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
# Every desktop has a session bus of its own, with the services its window
# manager asks for and the stand-in notification service: a client never
# reaches the bus of whoever runs this, nor starts one on the display.
case "$desktop" in
  kwin) start_bus org.kde.kglobalaccel ;;
  *) start_bus ;;
esac

case "$desktop" in
openbox|lxqt)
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
  openbox --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 &
  ;;
icewm)
  # Its taskbar reserves the bottom edge, so the work area is the screen
  # less the taskbar. No clock, meters or mail box: the tray alone.
  export ICEWM_PRIVCFG="$work/icewm"
  mkdir -p "$ICEWM_PRIVCFG"
  cat >"$ICEWM_PRIVCFG/preferences" <<'PREFS'
ShowTaskBar=1
TaskBarAtTop=0
TaskBarShowTray=1
TaskBarShowClock=0
TaskBarShowAPMStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowCPUStatus=0
TaskBarShowNetStatus=0
TaskBarShowMEMStatus=0
TaskBarShowWorkspaces=0
TaskBarShowStartMenu=0
TaskBarShowShowDesktopButton=0
TaskBarEnableSystemTray=1
ClickToFocus=1
FocusOnAppRaise=1
RequestFocusOnAppRaise=1
ShowPopupsAbovePointer=0
MinimizeToDesktop=0
WorkspaceNames=" 1 ", " 2 "
PREFS
  icewm >"$work/wm.log" 2>&1 &
  ;;
kwin)
  # Compositing off (Xvfb has no GPU, and effects animate minimizing), and
  # no crash handler restarting it on another display.
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[Compositing]\nEnabled=false\n\n[Plugins]\nkwin4_effect_fadeEnabled=false\n' >"$XDG_CONFIG_HOME/kwinrc"
  KWIN_COMPOSE=N KDE_DEBUG=1 kwin_x11 --replace >"$work/wm.log" 2>&1 &
  ;;
i3)
  mkdir -p "$XDG_CONFIG_HOME/i3"
  cat >"$XDG_CONFIG_HOME/i3/config" <<'I3'
font pango:monospace 8
focus_follows_mouse no
bar {
  position bottom
  workspace_buttons no
  tray_output primary
}
I3
  i3 -c "$XDG_CONFIG_HOME/i3/config" >"$work/wm.log" 2>&1 &
  ;;
fluxbox)
  # It writes its settings under the home folder: a private one. Its
  # toolbar along the bottom, the tray in it; no wallpaper (its setter asks
  # for tools a test machine lacks, and says so in a window of its own).
  mkdir -p "$work/home/.fluxbox"
  cat >"$work/home/.fluxbox/init" <<INIT
session.screen0.toolbar.visible: true
session.screen0.toolbar.placement: BottomCenter
session.screen0.toolbar.widthPercent: 100
session.screen0.toolbar.tools: iconbar, systemtray
session.screen0.rootCommand:
session.styleOverlay: $work/home/.fluxbox/overlay
INIT
  echo 'background: none' >"$work/home/.fluxbox/overlay"
  HOME="$work/home" fluxbox >"$work/wm.log" 2>&1 &
  ;;
awesome)
  awesome >"$work/wm.log" 2>&1 &
  ;;
esac
started
export QUORVEL_WM_PID=$!
await_window_manager "$work/wm.log"

case "$desktop" in
  openbox|kwin) [ "${QUORVEL_TRAY:-1}" = 0 ] || start_trayer ;;
  lxqt)
    # Its settings under XDG_CONFIG_HOME: one panel holding the status
    # notifier tray alone, so what it draws is the icons.
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
position=Bottom
alignment=-1
desktop=0
panelSize=28
iconSize=22
lineCount=1
width=100
width-percent=true
hidable=false
plugins=statusnotifier

[statusnotifier]
type=statusnotifier
CONF
    lxqt-panel >"$work/panel.log" 2>&1 &
    started
    await_status_notifier_host "$work/panel.log"
    ;;
esac

run_command "$@"
