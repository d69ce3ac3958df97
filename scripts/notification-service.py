#!/usr/bin/python3
# A stand-in desktop notification service (org.freedesktop.Notifications) on
# the session bus of a test desktop (scripts/desktop-session.sh): it shows
# nothing and writes each notification it is given to a file, one a line,
#   <app name> TAB <summary> TAB <body>
# with tabs and line breaks inside a field written as spaces, so that a case
# can tell what the program said whatever the machine has installed.
#   scripts/notification-service.py LOG
# It ends when the bus goes, or on SIGTERM.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def field(text):
    return " ".join(str(text).replace("\t", " ").splitlines())


class Notifications(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.log = log
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.last_id += 1
        with open(self.log, "a", encoding="utf-8") as out:
            out.write("\t".join(field(f) for f in (app_name, summary, body)) + "\n")
        return dbus.UInt32(replaces_id or self.last_id)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("quorvel-test-notifications", "Quorvel", "1", "1.2")

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


def main():
    if len(sys.argv) != 2:
        print("usage: notification-service.py LOG", file=sys.stderr)
        return 2
    open(sys.argv[1], "a").close()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    service = Notifications(bus, sys.argv[1])
    # The name last: whoever waits for it finds the service answering.
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop.run()
    del name, service
    return 0


if __name__ == "__main__":
    sys.exit(main())
