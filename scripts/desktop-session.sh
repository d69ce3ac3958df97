# The common part of the scripts that run a command on a private X display
# with a desktop of their own (with-desktop.sh, with-openbox.sh,
# with-xfce.sh). Sourced, not run. It gives:
#   desktop_begin NAME   a work folder ($work), Xvfb at $QUORVEL_SCREEN
#                        (default 1280x1024x24) with DISPLAY exported, an X11
#                        session, and the cleanup at exit: everything started
#                        with `started` ends, the folder goes unless
#                        QUORVEL_KEEP_LOG=1
#   started              records the last background job ($!) for the cleanup
#   await CMD...         waits up to 10 s for a command to succeed
#   await_window_manager LOG   until a window manager names its check window
#   start_bus [SERVICE...]   a private D-Bus session bus
#                        (DBUS_SESSION_BUS_ADDRESS) that can start only the
#                        named services of the machine's, and the stand-in
#                        notification service on it (QUORVEL_NOTIFICATIONS_LOG
#                        names its file; scripts/notification-service.py)
#                        unless QUORVEL_NOTIFICATIONS=0. Whatever else the
#                        machine has installed (a notification daemon, say)
#                        stays off the session.
#   await_status_notifier_host LOG   until a panel's status tray has taken
#                        the watcher's name and registered as its host
#   start_trayer         an XEmbed tray host docked at the bottom right,
#                        40 x 20, as a dock without a strut
#   run_command CMD...   runs the command and exits with its status
. "$(dirname "${BASH_SOURCE[0]}")/session-bus.sh"

desktop_pids=()

started() { desktop_pids+=("$!"); }

desktop_cleanup() {
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "${QUORVEL_KEEP_LOG:-0}" = 1 ]; then echo "$desktop_name: logs in $work" >&2; else rm -rf "$work"; fi
}

await() {
  for _ in $(seq 1 200); do "$@" && return 0; sleep 0.05; done
  "$@"
}

desktop_begin() {
  desktop_name=$1
  # The cases tell two desktops with one window manager apart by this.
  export QUORVEL_DESKTOP=$desktop_name
  work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-$desktop_name.XXXXXX")
  trap desktop_cleanup EXIT
  # The server picks a free display number itself and writes it once it
  # accepts connections: two runs started together cannot take the same one.
  Xvfb -displayfd 3 -noreset -screen 0 "${QUORVEL_SCREEN:-1280x1024x24}" -nolisten tcp +extension RANDR \
    3>"$work/display" >/dev/null 2>&1 &
  started
  await test -s "$work/display" || { echo "$desktop_name: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
  # -noreset above: a server resets when its last client leaves and turns
  # away whoever connects meanwhile, as the window manager did after this
  # first look.  A client of the desktop started at once has been seen to find no display
  # there: everything starts once the server has answered one.
  await xprop -root _NET_SUPPORTED >/dev/null 2>&1 ||
    { echo "$desktop_name: Xvfb on $DISPLAY takes no connection" >&2; exit 1; }
  # The session is X11, whatever the calling desktop is.
  unset WAYLAND_DISPLAY
  export XDG_SESSION_TYPE=x11
}

# A check window that names itself: one left by a window manager that failed
# half-way does not.
window_manager_ready() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check"
}

await_window_manager() {
  await window_manager_ready || {
    echo "$desktop_name: the window manager did not start" >&2; cat "$1" >&2
    xprop -root _NET_SUPPORTING_WM_CHECK >&2 || echo "$desktop_name: $DISPLAY is gone" >&2
    ls -l /tmp/.X11-unix >&2; pgrep -a Xvfb >&2; exit 1; }
}

start_bus() {
  # The machine's services are files naming the service's bus name: a
  # folder holding only the ones asked for is all this bus can start.
  mkdir -p "$work/services"
  local name file
  for name in "$@"; do
    file=$(grep -lx "Name=$name" /usr/share/dbus-1/services/*.service 2>/dev/null | head -n1)
    [ -n "$file" ] || { echo "$desktop_name: no D-Bus service $name installed" >&2; exit 1; }
    ln -s "$file" "$work/services/"
  done
  bus_config "$work" >"$work/bus.conf"
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=3 3>"$work/bus" \
    >"$work/dbus.log" 2>&1 &
  started
  await test -s "$work/bus" || { echo "$desktop_name: dbus-daemon did not start" >&2; exit 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  [ "${QUORVEL_NOTIFICATIONS:-1}" = 0 ] || start_notifications
}

name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

start_notifications() {
  export QUORVEL_NOTIFICATIONS_LOG="$work/notifications.log"
  "$(dirname "${BASH_SOURCE[0]}")/notification-service.py" "$QUORVEL_NOTIFICATIONS_LOG" \
    >"$work/notifications.err" 2>&1 &
  started
  await name_owned org.freedesktop.Notifications || {
    echo "$desktop_name: the stand-in notification service did not start" >&2
    cat "$work/notifications.err" >&2; exit 1; }
}

# Ready when the panel's tray has taken the watcher's name and registered as
# its host.
status_notifier_host_ready() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

await_status_notifier_host() {
  await status_notifier_host_ready || {
    echo "$desktop_name: the panel's status tray did not start" >&2; cat "$1" >&2; exit 1; }
}

start_trayer() {
  # A dock window (never a target), without a strut, so the work area stays
  # the whole screen unless a test adds a panel.
  trayer --edge bottom --align right --widthtype pixel --width 40 --heighttype pixel --height 20 \
         --SetDockType true --SetPartialStrut false --transparent false >/dev/null 2>&1 &
  started
}

run_command() {
  set +e
  "$@"
  local rc=$?
  set -e
  exit $rc
}
