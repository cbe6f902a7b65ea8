#!/usr/bin/python3
"""Small X clients for the end-to-end tests (GTK 3 through python3-gi).

  x_helper.py drag-source PATH X Y   a window at X,Y offering PATH as text/uri-list;
                                     prints "ready", then "drag-end" after each drag
  x_helper.py grab-probe             prints "free" when the pointer can be grabbed,
                                     "grabbed" when another client holds it
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def drag_source(path, x, y):
    uri = Gio.File.new_for_path(path).get_uri()
    window = Gtk.Window(title="pigmora-drag-source")
    window.set_default_size(120, 120)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)
    box.drag_source_set(
        Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY
    )
    box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris([uri]))
    box.connect("drag-end", lambda *_: print("drag-end", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.show_all()
    Gtk.main()


def grab_probe():
    window = Gtk.Window(type=Gtk.WindowType.POPUP)
    window.set_default_size(1, 1)
    window.move(-50, -50)
    window.show()
    seat = Gdk.Display.get_default().get_default_seat()
    status = seat.grab(window.get_window(), Gdk.SeatCapabilities.POINTER, False, None, None, None)
    if status == Gdk.GrabStatus.SUCCESS:
        seat.ungrab()
        print("free", flush=True)
    else:
        print("grabbed", flush=True)
    Gdk.Display.get_default().flush()


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "drag-source":
        drag_source(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif mode == "grab-probe":
        grab_probe()
    else:
        sys.exit(f"unknown mode {mode}")
