#!/usr/bin/python3
"""A stand-in Secret Service (org.freedesktop.secrets) for the end-to-end tests.

Enough of the protocol for libsecret's password store and lookup: plain
sessions, one always-unlocked "login" collection behind the "default" alias,
items with attributes. Items live in a JSON file, so the keyring keeps what it
holds when the service is stopped and started again (a keyring going down and
coming back). Prints "ready" once it owns its name on the session bus.

Usage: secret-service.py STORE.json
"""
import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.secrets"
SERVICE_PATH = "/org/freedesktop/secrets"
COLLECTION_PATH = SERVICE_PATH + "/collection/login"
SESSION_PATH = SERVICE_PATH + "/session/plain"
SERVICE_IFACE = "org.freedesktop.Secret.Service"
COLLECTION_IFACE = "org.freedesktop.Secret.Collection"
ITEM_IFACE = "org.freedesktop.Secret.Item"
SESSION_IFACE = "org.freedesktop.Secret.Session"
PROPS_IFACE = "org.freedesktop.DBus.Properties"


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class NoSuchObject(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.NoSuchObject"


class Store:
    def __init__(self, path):
        self.path = path
        try:
            with open(path) as f:
                self.items = json.load(f)
        except FileNotFoundError:
            self.items = {}

    def save(self):
        with open(self.path, "w") as f:
            json.dump(self.items, f)


def secret_struct(value):
    return dbus.Struct(
        (dbus.ObjectPath(SESSION_PATH), dbus.ByteArray(b""), dbus.ByteArray(value.encode("latin1")), "text/plain"),
        signature="oayays",
    )


class Properties(dbus.service.Object):
    iface = ""

    def props(self):
        return {}

    @dbus.service.method(PROPS_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props()[name]

    @dbus.service.method(PROPS_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props() if interface in ("", self.iface) else {}

    @dbus.service.method(PROPS_IFACE, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Item(Properties):
    iface = ITEM_IFACE

    def __init__(self, bus, store, item_id):
        self.store = store
        self.item_id = item_id
        super().__init__(bus, f"{COLLECTION_PATH}/{item_id}")

    def data(self):
        return self.store.items[self.item_id]

    def props(self):
        d = self.data()
        return {
            "Locked": dbus.Boolean(False),
            "Attributes": dbus.Dictionary(d["attributes"], signature="ss"),
            "Label": d["label"],
            "Created": dbus.UInt64(d["created"]),
            "Modified": dbus.UInt64(d["created"]),
        }

    @dbus.service.method(ITEM_IFACE, in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return secret_struct(self.data()["secret"])

    @dbus.service.method(ITEM_IFACE, in_signature="(oayays)")
    def SetSecret(self, secret):
        self.data()["secret"] = bytes(secret[2]).decode("latin1")
        self.store.save()

    @dbus.service.method(ITEM_IFACE, in_signature="", out_signature="o")
    def Delete(self):
        del self.store.items[self.item_id]
        self.store.save()
        self.remove_from_connection()
        return dbus.ObjectPath("/")


class Collection(Properties):
    iface = COLLECTION_IFACE

    def __init__(self, bus, service, path=COLLECTION_PATH):
        self.service = service
        super().__init__(bus, path)

    def props(self):
        return {
            "Items": dbus.Array(self.service.item_paths(), signature="o"),
            "Label": "Login",
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION_IFACE, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        attributes = {str(k): str(v) for k, v in properties.get(ITEM_IFACE + ".Attributes", {}).items()}
        label = str(properties.get(ITEM_IFACE + ".Label", ""))
        value = bytes(secret[2]).decode("latin1")
        if replace:
            for item_id, d in self.service.store.items.items():
                if d["attributes"] == attributes:
                    d.update(secret=value, label=label)
                    self.service.store.save()
                    return dbus.ObjectPath(f"{COLLECTION_PATH}/{item_id}"), dbus.ObjectPath("/")
        item_id = f"i{len(self.service.store.items) + 1}_{int(time.time() * 1000)}"
        self.service.store.items[item_id] = {
            "attributes": attributes, "label": label, "secret": value, "created": int(time.time()),
        }
        self.service.store.save()
        self.service.export(item_id)
        return dbus.ObjectPath(f"{COLLECTION_PATH}/{item_id}"), dbus.ObjectPath("/")

    @dbus.service.method(COLLECTION_IFACE, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        return self.service.search(attributes)


class Session(dbus.service.Object):
    @dbus.service.method(SESSION_IFACE, in_signature="", out_signature="")
    def Close(self):
        pass


class Service(Properties):
    iface = SERVICE_IFACE

    def __init__(self, bus, store):
        self.bus = bus
        self.store = store
        self.items = {}
        super().__init__(bus, SERVICE_PATH)
        self.collection = Collection(bus, self)
        # libsecret stores into the alias's own path.
        self.alias = Collection(bus, self, SERVICE_PATH + "/aliases/default")
        self.session = Session(bus, SESSION_PATH)
        for item_id in store.items:
            self.export(item_id)

    def export(self, item_id):
        self.items[item_id] = Item(self.bus, self.store, item_id)

    def item_paths(self):
        return [dbus.ObjectPath(f"{COLLECTION_PATH}/{i}") for i in self.store.items]

    def search(self, attributes):
        wanted = {str(k): str(v) for k, v in attributes.items()}
        return dbus.Array(
            [dbus.ObjectPath(f"{COLLECTION_PATH}/{i}") for i, d in self.store.items.items()
             if all(d["attributes"].get(k) == v for k, v in wanted.items())],
            signature="o",
        )

    def props(self):
        return {"Collections": dbus.Array([dbus.ObjectPath(COLLECTION_PATH)], signature="o")}

    @dbus.service.method(SERVICE_IFACE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, value):
        if algorithm != "plain":
            raise NotSupported("only plain sessions here")
        return dbus.String("", variant_level=1), dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(SERVICE_IFACE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        return self.search(attributes), dbus.Array([], signature="o")

    @dbus.service.method(SERVICE_IFACE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE_IFACE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array([], signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE_IFACE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        out = {}
        for path in items:
            item_id = str(path).rsplit("/", 1)[-1]
            if item_id in self.store.items:
                out[path] = secret_struct(self.store.items[item_id]["secret"])
        return dbus.Dictionary(out, signature="o(oayays)")

    @dbus.service.method(SERVICE_IFACE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(COLLECTION_PATH), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE_IFACE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name in ("default", "login") else "/")

    @dbus.service.method(SERVICE_IFACE, in_signature="so")
    def SetAlias(self, name, collection):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    store = Store(sys.argv[1])
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    Service(bus, store)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name


if __name__ == "__main__":
    main()
