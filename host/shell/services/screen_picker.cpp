/*
 * Runs the page's color pick as one asynchronous operation held in g_pick. start_pick asks the
 * desktop portal first; without a bus, after a failed call, or when the portal reports a failure
 * and the X root window is readable, start_grab takes over with a pointer and keyboard grab.
 * Callbacks carry the pick's id instead of a pointer, so late ones for an ended pick find nothing.
 * A pick ends in finish, which releases what was acquired and then answers. A request with "check"
 * set starts no pick and only reports whether one is possible.
 */
#include "host/shell/services/screen_picker.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdint>
#include <optional>
#include <utility>

#include "host/shell/main_thread.h"
#include "host/shell/services/screen_pick_rules.h"
#include "host/shell/window_registry.h"

namespace pigmora::shell {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// Set on the grab window once the screen is ours; tests wait for it.
constexpr const char* kGrabTitle = "Pigmora screen picker";

// The one pick in progress. Main thread only.
struct Pick {
  // Passed to the C callbacks as their data and used in the portal token, so it has to differ from
  // pick to pick.
  std::uint64_t id = 0;
  Responder respond;
  GDBusConnection* bus = nullptr;
  // Nonzero only while the Response subscription is live; cancel_screen_pick reads it to decide
  // whether a portal request needs closing.
  guint signal = 0;
  std::string requestPath;
  GCancellable* cancellable = nullptr;
  // Set when the grab begins, so it also tells on_pick_color_called that the portal is no longer
  // in charge.
  GtkWidget* popup = nullptr;
  GdkSeat* seat = nullptr;
  GdkWindow* exported = nullptr;  // a Wayland parent handed to the portal
};

Pick* g_pick = nullptr;
std::uint64_t g_next_id = 1;

gpointer tag(std::uint64_t id) { return GSIZE_TO_POINTER(static_cast<gsize>(id)); }
// Gives the running pick for a callback's id, or null when that pick has ended or another has
// taken its place. Callbacks go through this before touching a Pick, because finish deletes it.
Pick* current(gpointer data) {
  return g_pick && g_pick->id == static_cast<std::uint64_t>(GPOINTER_TO_SIZE(data)) ? g_pick : nullptr;
}

// The grab reads the X root window; under XWayland that holds only the X
// clients' pixels, not what the user sees.
bool root_readable() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  const char* session = g_getenv("XDG_SESSION_TYPE");
  // Either variable alone is enough to refuse, since an X11 display connection by itself may be
  // XWayland.
  return !(session && g_ascii_strcasecmp(session, "wayland") == 0) && !g_getenv("WAYLAND_DISPLAY");
#else
  return false;
#endif
}

void stop_portal_listening(Pick& pick) {
  if (pick.signal) g_dbus_connection_signal_unsubscribe(pick.bus, pick.signal);
  pick.signal = 0;
}

// Ends the running pick and deletes it; does nothing when none runs. References to the Pick dangle
// afterwards, so callers must not use them again.
void finish(CommandResult result) {
  // Emptied before the cleanup, so a signal raised by it, such as a broken grab, finds no current
  // pick and cannot finish a second time.
  Pick* pick = std::exchange(g_pick, nullptr);
  if (!pick) return;
  stop_portal_listening(*pick);
  if (pick->cancellable) {
    // A PickColor call still pending completes with an error; on_pick_color_called then finds its
    // id stale and just clears that error.
    g_cancellable_cancel(pick->cancellable);
    g_object_unref(pick->cancellable);
  }
  if (pick->seat) gdk_seat_ungrab(pick->seat);
  if (pick->popup) gtk_widget_destroy(pick->popup);
  if (pick->bus) g_object_unref(pick->bus);
#ifdef GDK_WINDOWING_WAYLAND
  if (pick->exported) {
    gdk_wayland_window_unexport_handle(pick->exported);
    g_object_unref(pick->exported);
  }
#endif
  // The responder is moved out and called last, so one that starts another pick is not refused as
  // already running.
  Responder respond = std::move(pick->respond);
  delete pick;
  respond(std::move(result));
}

// --- X11: grab the pointer and keyboard, read the pixel under the click.

struct PixelRead {
  // False means the click hit no monitor and the pick goes on. True without hex means the pixel
  // could not be read, which ends the pick with an error.
  bool onScreen = false;
  std::optional<std::string> hex;
};

PixelRead read_root_pixel(double xRoot, double yRoot) {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* root = gdk_get_default_root_window();
  std::vector<MonitorArea> monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle r;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
    monitors.push_back({r.x, r.y, r.width, r.height});
  }
  const int scale = gdk_window_get_scale_factor(root);
  auto at = locate_root_pixel(xRoot, yRoot, scale, monitors);
  if (!at) return {};
  PixelRead read{true, std::nullopt};
  // One logical pixel of the root comes back as its scale x scale device pixels.
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, at->cellX, at->cellY, 1, 1);
  if (!pixels) return read;
  // The pixbuf must cover the wanted device pixel: offset 1,1 needs at least 2 x 2 pixels,
  // otherwise hex stays empty. The format test makes the byte arithmetic below valid, with one
  // byte per channel.
  if (gdk_pixbuf_get_width(pixels) > at->subX && gdk_pixbuf_get_height(pixels) > at->subY &&
      gdk_pixbuf_get_n_channels(pixels) >= 3 && gdk_pixbuf_get_bits_per_sample(pixels) == 8) {
    const guchar* p = gdk_pixbuf_read_pixels(pixels) + at->subY * gdk_pixbuf_get_rowstride(pixels) +
                      at->subX * gdk_pixbuf_get_n_channels(pixels);
    read.hex = hex_from_rgb8(p[0], p[1], p[2]);
  }
  g_object_unref(pixels);
  return read;
}

gboolean on_grab_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  // Other buttons and the extra double-click event are swallowed here without ending the pick.
  if (!current(data) || event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
  PixelRead read = read_root_pixel(event->x_root, event->y_root);
  if (!read.onScreen) return TRUE;  // between monitors: keep picking
  if (read.hex) finish(nlohmann::json(*read.hex));
  else finish(fail("the screen pixel could not be read"));
  return TRUE;
}

gboolean on_grab_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (current(data) && event->keyval == GDK_KEY_Escape) finish(nlohmann::json(nullptr));
  return TRUE;  // no key reaches the page during a pick
}

gboolean on_grab_broken(GtkWidget*, GdkEvent*, gpointer data) {
  // Once the grab is lost the click may never arrive here, so the pick ends as a cancel instead of
  // staying open.
  if (current(data)) finish(nlohmann::json(nullptr));
  return TRUE;
}

// Takes over an existing pick when the portal is not used or has failed. It calls finish on
// failure, so the pick may already be deleted on return and callers must leave it alone.
void start_grab(Pick& pick) {
  if (!root_readable()) {
    finish(fail(kScreenPickUnavailable));
    return;
  }
  GdkDisplay* display = gdk_display_get_default();
  // An off-screen popup takes every event of the grab, so none reaches the
  // page, our own window included.
  GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
  // Stored before the grab is tried, so finish also destroys the window when the grab is refused.
  pick.popup = popup;
  gtk_window_set_default_size(GTK_WINDOW(popup), 1, 1);
  gtk_window_move(GTK_WINDOW(popup), -100, -100);
  gtk_widget_add_events(popup, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(popup, "button-press-event", G_CALLBACK(on_grab_button), tag(pick.id));
  g_signal_connect(popup, "key-press-event", G_CALLBACK(on_grab_key), tag(pick.id));
  g_signal_connect(popup, "grab-broken-event", G_CALLBACK(on_grab_broken), tag(pick.id));
  // Shown before the grab, because a seat grab needs a window that is already visible.
  gtk_widget_show(popup);

  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkCursor* cursor = gdk_cursor_new_for_display(display, GDK_CROSSHAIR);
  // With owner_events FALSE, pointer events go to the popup even when the pointer is over another
  // of our windows.
  GdkGrabStatus status =
      gdk_seat_grab(seat, gtk_widget_get_window(popup), GDK_SEAT_CAPABILITY_ALL, FALSE, cursor, nullptr, nullptr, nullptr);
  if (cursor) g_object_unref(cursor);
  if (status != GDK_GRAB_SUCCESS) {
    finish(fail("the screen could not be grabbed for picking"));
    return;
  }
  // Set only after success, so finish ungrabs only a grab that was obtained.
  pick.seat = seat;
  gtk_window_set_title(GTK_WINDOW(popup), kGrabTitle);
}

// --- Desktop portal: Screenshot.PickColor, answered by the Request's Response.

GdkWindow* main_gdk_window() {
  GtkWindow* window = main_window();
  return window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
}

void on_portal_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
  if (!current(data)) return;
  Pick* pick = current(data);
  PortalPick answer = read_pick_color_response(parameters);
  switch (answer.kind) {
    case PortalPick::Kind::Picked: finish(nlohmann::json(answer.hex)); break;
    case PortalPick::Kind::Cancelled: finish(nlohmann::json(nullptr)); break;
    case PortalPick::Kind::Failed:
      // Portals whose desktop has no picker of its own answer so at once;
      // where the screen can be read, the grab still picks.
      if (root_readable()) {
        g_message("screen picker: %s; picking from the screen instead", answer.error.c_str());
        // After this a late Response cannot end the grab, and cancel_screen_pick sends no Close
        // for a request that is already over.
        stop_portal_listening(*pick);
        start_grab(*pick);
      } else {
        finish(fail(answer.error));
      }
      break;
  }
}

guint listen_for_response(GDBusConnection* bus, const std::string& path, std::uint64_t id) {
  return g_dbus_connection_signal_subscribe(bus, kPortalName, kRequest, "Response", path.c_str(), nullptr,
                                            G_DBUS_SIGNAL_FLAGS_NONE, on_portal_response, tag(id), nullptr);
}

void on_pick_color_called(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Looked up only after the call is finished, because the reply or error has to be collected and
  // freed even when the pick is gone.
  Pick* pick = current(data);
  // The portal may have answered (and the grab taken over) before its reply came.
  if (pick && pick->popup) pick = nullptr;
  if (!reply) {
    if (pick) {
      // No portal here, or none that can pick: the grab is the other way.
      g_message("screen picker: the desktop portal did not take the pick (%s)", error ? error->message : "no answer");
      stop_portal_listening(*pick);
      start_grab(*pick);
    }
    g_clear_error(&error);
    return;
  }
  // "&o" borrows the string from the reply, so the handle is used and copied before the unref
  // below.
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Portals before 0.9 choose the path themselves.
  if (pick && handle && pick->requestPath != handle) {
    stop_portal_listening(*pick);
    pick->requestPath = handle;
    pick->signal = listen_for_response(pick->bus, pick->requestPath, pick->id);
  }
  g_variant_unref(reply);
}

// Two separate answers follow this call: the method reply with the request's path, and the
// Response signal with the color. For pick 1 from the bus name ":1.42" the expected path ends in
// "1_42/pigmora_pick_1".
void call_pick_color(Pick& pick, const std::string& parent) {
  const gchar* unique = g_dbus_connection_get_unique_name(pick.bus);
  const std::string token = "pigmora_pick_" + std::to_string(pick.id);
  pick.requestPath = portal_request_path(unique ? unique : "", token);
  // Listen first: the answer may come before the call returns.
  pick.signal = listen_for_response(pick.bus, pick.requestPath, pick.id);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  pick.cancellable = g_cancellable_new();
  // The tuple takes over the builder's contents and the call takes the floating tuple, so neither
  // is freed here. The timeout covers only the method reply; waiting for the user happens on the
  // signal and has no limit.
  g_dbus_connection_call(pick.bus, kPortalName, kPortalPath, kScreenshot, "PickColor",
                         g_variant_new("(sa{sv})", parent.c_str(), &options), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, pick.cancellable, on_pick_color_called, tag(pick.id));
}

#ifdef GDK_WINDOWING_WAYLAND
// The window handle arrives through this callback, so the portal call is made from here. If the
// pick ended meanwhile, no call goes out.
void on_wayland_exported(GdkWindow*, const char* handle, gpointer data) {
  if (Pick* pick = current(data)) call_pick_color(*pick, std::string("wayland:") + (handle ? handle : ""));
}
#endif

void start_portal(Pick& pick) {
  GError* error = nullptr;
  pick.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!pick.bus) {
    g_clear_error(&error);
    start_grab(pick);
    return;
  }
  // The portal places its picker over our window when it knows which one.
  GdkWindow* window = main_gdk_window();
#ifdef GDK_WINDOWING_X11
  if (window && GDK_IS_X11_WINDOW(window)) {
    call_pick_color(pick, x11_parent_handle(gdk_x11_window_get_xid(window)));
    return;
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (window && GDK_IS_WAYLAND_WINDOW(window) &&
      gdk_wayland_window_export_handle(window, on_wayland_exported, tag(pick.id), nullptr)) {
    // The extra reference keeps the window object alive until finish withdraws the export.
    pick.exported = GDK_WINDOW(g_object_ref(window));
    return;
  }
#endif
  call_pick_color(pick, "");  // no parent: the portal shows its picker on its own
}

void start_pick(Responder respond) {
  if (g_pick) {
    respond(fail("a screen pick is already running"));
    return;
  }
  g_pick = new Pick{};
  g_pick->id = g_next_id++;
  g_pick->respond = std::move(respond);
  start_portal(*g_pick);
}

// --- Whether the button can be offered.

nlohmann::json availability(bool available) {
  if (available) return {{"available", true}};
  return {{"available", false}, {"reason", kScreenPickUnavailable}};
}

void on_portal_version(GObject* source, GAsyncResult* result, gpointer data) {
  // The responder came through the C callback as a raw pointer; taking ownership here frees it on
  // return.
  std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
  // A failed call, for instance with no portal on the bus, leaves this null and is reported as
  // unavailable.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  bool picks = false;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // PickColor came with version 2 of the interface.
    picks = value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) >= 2;
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
  }
  (*respond)(availability(picks));
  // Gives back the bus reference taken in check_availability, which does not release it after
  // starting the call.
  g_object_unref(source);
}

// Answers at once when the grab can work, and otherwise asks the portal for its interface version
// with a limit of five seconds. It never touches g_pick, so a check can run beside a pick.
void check_availability(Responder respond) {
  if (root_readable()) {
    respond(availability(true));
    return;
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    respond(availability(false));
    return;
  }
  g_dbus_connection_call(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kScreenshot, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_portal_version, new Responder(std::move(respond)));
}

class ScreenPickerService : public Service {
 public:
  std::string name() const override { return "screen"; }
  std::vector<std::string> commands() const override { return {"pick_color"}; }
  void handle(CommandCall call, Responder respond) override {
    const auto& args = call.request.args;
    // Anything but a boolean true means a real pick. The type is tested first because get<bool>
    // throws on other types.
    const bool check = args.is_object() && args.contains("check") && args["check"].is_boolean() &&
                       args["check"].get<bool>();
    // g_pick has no lock, so the work moves to the main thread. The flag is captured by value
    // because args refers into call, which is gone once this method returns.
    post_to_main([check, respond = std::move(respond)]() mutable {
      if (check) check_availability(std::move(respond));
      else start_pick(std::move(respond));
    });
  }
};

}  // namespace

std::unique_ptr<Service> make_screen_picker_service() { return std::make_unique<ScreenPickerService>(); }

void cancel_screen_pick() {
  if (!g_pick) return;
  // Sent before finish, which gives up the bus reference and the request path. Once the grab has
  // taken over, signal is zero and no Close is sent.
  if (g_pick->signal && g_pick->bus) {
    // Let the portal take its picker down too.
    g_dbus_connection_call(g_pick->bus, kPortalName, g_pick->requestPath.c_str(), kRequest, "Close", nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  finish(nlohmann::json(nullptr));
}

}  // namespace pigmora::shell
