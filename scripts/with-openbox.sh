#!/usr/bin/env bash
# Runs a command on a private X display with a real EWMH window manager:
# Xvfb, openbox (minimize animation off, two virtual desktops, no margins) and
# an XEmbed tray host docked at the bottom right without reserving space.
#   scripts/with-openbox.sh <command> [args...]
# Environment: QUORVEL_SCREEN (default 1280x1024x24), QUORVEL_TRAY=0 for no
# tray host, QUORVEL_KEEP_LOG=1 to keep the window manager's log. The command
# sees DISPLAY; the display and everything on it go when it ends.
# scripts/with-desktop.sh has the other desktops.
exec "$(dirname "$0")/with-desktop.sh" openbox "$@"
