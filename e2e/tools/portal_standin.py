#!/usr/bin/python3
"""Stand-in for the desktop portal's Screenshot.PickColor on a private session bus.

  portal_standin.py LOG ANSWERS_JSON

Each PickColor call takes the next answer: {"code": 0, "color": [r, g, b]},
{"code": 1} (cancelled) or {"hold": true} (no answer until the caller closes
the request). Every call and every Request.Close is appended to LOG as one JSON
line. Prints "ready" once the portal's name is owned.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LOG, ANSWERS = sys.argv[1], json.loads(sys.argv[2])
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def record(entry):
    with open(LOG, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


class Request(dbus.service.Object):
    def __init__(self, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request", in_signature="", out_signature="")
    def Close(self):
        record({"close": self.path})
        self.remove_from_connection()


class Portal(dbus.service.Object):
    @dbus.service.method(
        "org.freedesktop.portal.Screenshot", in_signature="sa{sv}", out_signature="o", sender_keyword="sender"
    )
    def PickColor(self, parent, options, sender):
        token = str(options.get("handle_token", "t"))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        record({"parent": str(parent), "options": sorted(str(k) for k in options), "token": token, "path": path})
        request = Request(path)
        answer = ANSWERS.pop(0) if ANSWERS else {"code": 1}
        if answer.get("hold"):
            return dbus.ObjectPath(path)

        def respond():
            results = {}
            if "color" in answer:
                results["color"] = dbus.Struct([dbus.Double(c) for c in answer["color"]], signature="ddd")
            request.Response(dbus.UInt32(answer["code"]), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        # After the method's reply has gone out, as a real portal answers.
        GLib.idle_add(respond)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if interface == "org.freedesktop.portal.Screenshot" and prop == "version":
            return dbus.UInt32(2, variant_level=1)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")


Portal(bus, "/org/freedesktop/portal/desktop")
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
print("ready", flush=True)
GLib.MainLoop().run()
