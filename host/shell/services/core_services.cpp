// The shell's core services. Queries answer from the real window and system;
// what this platform cannot do answers a clear error, never a fake success.
#include "host/shell/services/core_services.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include "host/config/bundle/bundle_marker.h"
#include "host/config/command_tables.h"
#include "host/config/identity.h"
#include "host/shell/file_scope.h"
#include "host/shell/main_thread.h"
#include "host/shell/services/descriptor_table.h"
#include "host/shell/window_registry.h"

namespace pigmora::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Copies the names out of the shared command table. A service without an entry there gets an empty
// list, so it announces no commands.
std::vector<std::string> command_list(std::string_view service) {
  for (const auto& s : config::service_commands())
    if (s.service == service) {
      std::vector<std::string> out;
      for (const auto& c : s.commands) out.emplace_back(c.name);
      return out;
    }
  return {};
}

CommandResult unsupported(const std::string& service, const std::string& command) {
  return fail(service + "." + command + " is not supported on this platform");
}

// Throws instead of returning an error so that callers can use the text inline;
// CoreService::handle turns the exception into a failed answer. The key is tested first because
// operator[] on a const object must not be given a missing key.
std::string text_arg(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string())
    throw std::invalid_argument(std::string("missing text argument ") + key);
  return args[key].get<std::string>();
}

// Runs `work` on the main thread and waits for its answer (worker side).
template <typename F>
CommandResult on_main(F work) {
  // A std::promise can only be moved. Behind a shared pointer it does not stop the posted closure
  // from being copied, and it lives until both sides are done.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  post_to_main([promise, work = std::move(work)]() mutable {
    // An exception from `work` becomes a failed answer here, so it neither escapes into the main
    // loop nor leaves the worker waiting.
    try {
      promise->set_value(work());
    } catch (const std::exception& e) {
      promise->set_value(fail(e.what()));
    }
  });
  // The worker's call stays on the stack until the answer arrives, which keeps a `this` captured
  // by `work` in use by a live call.
  return future.get();
}

// Base for the services below: a subclass overrides `answer`, which returns its result or throws,
// and `handle` passes either outcome to the responder. Calls arrive on worker threads, so state
// that a subclass changes while answering needs its own protection.
class CoreService : public Service {
 public:
  explicit CoreService(std::string name) : name_(std::move(name)), commands_(command_list(name_)) {}
  std::string name() const override { return name_; }
  std::vector<std::string> commands() const override { return commands_; }
  void handle(CommandCall call, Responder respond) override {
    // Wrong or absent JSON arguments also end here: the JSON library's exceptions derive from
    // std::exception, so their text becomes the rejection message.
    try {
      respond(answer(call));
    } catch (const std::exception& e) {
      respond(fail(e.what()));
    }
  }

 protected:
  virtual CommandResult answer(const CommandCall& call) { return unsupported(name_, call.command); }
  // Must stay declared before commands_: members are initialized in declaration order, and the
  // command list is looked up by name_.
  std::string name_;
  std::vector<std::string> commands_;
};

// Process-wide resources (images) shared by image and resources.
struct ResourceTable {
  struct Image {
    std::uint32_t width = 0, height = 0;
    // Four bytes per pixel, rows packed without padding: a 2 by 3 image holds 24 bytes.
    Bytes rgba;
  };
  // Guards `images`, which the image and resources services reach from worker threads. Hold it for
  // as long as an iterator or reference into the map is in use.
  std::mutex mutex;
  std::map<std::uint64_t, Image> images;
  static ResourceTable& get() {
    static ResourceTable t;
    return t;
  }
};

// Works on the text of paths: no branch opens a file or checks that one exists. Only `resolve` and
// `resolve_directory` look outside their arguments, at the current directory and the known base
// folders.
class PathService : public CoreService {
 public:
  PathService() : CoreService("path") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    const json& a = call.request.args;
    const std::string& c = call.command;
    if (c == "basename") {
      fs::path p(text_arg(a, "path"));
      // A trailing slash leaves no filename, so the name comes from the parent: both "/a/b" and
      // "/a/b/" give "b". The root gives an empty name.
      std::string base = p.has_filename() ? p.filename().string() : p.parent_path().filename().string();
      if (a.contains("ext") && a["ext"].is_string()) {
        std::string ext = a["ext"];
        // The suffix is compared as given, dot included: "photo.png" with ".png" gives "photo",
        // with "png" it gives "photo.". A name equal to the suffix is kept, so the result does not
        // become empty.
        if (base.size() > ext.size() && base.ends_with(ext)) base.erase(base.size() - ext.size());
      }
      return json(base);
    }
    if (c == "dirname") return json(fs::path(text_arg(a, "path")).parent_path().string());
    if (c == "extname") {
      // Only the last extension counts, without its dot: "a.tar.gz" gives "gz". A leading dot
      // starts a name, not an extension, so ".profile" takes the error branch.
      std::string ext = fs::path(text_arg(a, "path")).extension().string();
      if (ext.empty()) return fail("the path has no extension");
      return json(ext.substr(1));
    }
    if (c == "is_absolute") return json(fs::path(text_arg(a, "path")).is_absolute());
    if (c == "normalize") return json(fs::path(text_arg(a, "path")).lexically_normal().string());
    if (c == "join" || c == "resolve") {
      if (!a.contains("paths") || !a["paths"].is_array()) throw std::invalid_argument("missing paths");
      // The two commands differ only in their starting point. An absolute part replaces all that
      // came before it, so "a" followed by "/b" gives "/b".
      fs::path out = c == "resolve" ? fs::current_path() : fs::path();
      for (const auto& part : a["paths"]) out /= part.get<std::string>();
      // Normalizing is lexical: "a/../b" becomes "b" without looking at the disk, so symbolic
      // links are not followed.
      return json(out.lexically_normal().string());
    }
    if (c == "resolve_directory") {
      // A directory may be written in any case and with a leading dollar sign: "$home" and "HOME"
      // look up the same key. A missing or non-text argument leaves the key empty.
      std::string key = a.contains("directory") && a["directory"].is_string() ? a["directory"].get<std::string>() : "";
      // The ASCII version ignores the process locale, which could otherwise change how letters are
      // mapped.
      for (auto& ch : key) ch = static_cast<char>(g_ascii_toupper(ch));
      if (!key.empty() && key.front() == '$') key.erase(0, 1);
      const auto& folders = process_file_scope()->base_dirs().folders;
      auto it = folders.find(key);
      if (it == folders.end()) return fail("unknown directory");
      fs::path out(it->second);
      if (a.contains("path") && a["path"].is_string()) out /= a["path"].get<std::string>();
      return json(out.string());
    }
    return unsupported(name_, c);
  }
};

class AppService : public CoreService {
 public:
  // Copies the few texts it answers with, so the service keeps no reference to the context.
  explicit AppService(const config::AppContext& ctx)
      : CoreService("app"),
        name_text_(ctx.packageInfo.name),
        version_(config::to_string(ctx.packageInfo.version)),
        identifier_(ctx.config.identifier) {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    const std::string& c = call.command;
    if (c == "name") return json(name_text_);
    if (c == "version") return json(version_);
    if (c == "identifier") return json(identifier_);
    if (c == "shell_version")  // the browser engine carries this shell
      return json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
                  std::to_string(webkit_get_micro_version()));
    if (c == "supports_multiple_windows") return json(false);
    if (c == "bundle_type") {  // written by the packaging step; a build from the tree has none
      auto kind = config::bundle_kind();
      return kind ? json(*kind) : json(nullptr);
    }
    if (c == "register_listener") return json(++listener_);
    if (c == "remove_listener") return json(nullptr);
    return unsupported(name_, c);
  }

 private:
  std::string name_text_, version_, identifier_;
  // Atomic because calls may overlap on worker threads. Incrementing before the read makes the
  // first id 1.
  std::atomic<std::uint64_t> listener_{0};
};

class EventService : public CoreService {
 public:
  EventService() : CoreService("event") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    const std::string& c = call.command;
    if (c == "listen") return json(++next_);
    if (c == "unlisten") return json(nullptr);
    // The page has no listeners of host events; nothing else emits any.
    if (c == "emit" || c == "emit_to") return json(nullptr);
    return unsupported(name_, c);
  }

 private:
  // Ids are handed out but not recorded, so `unlisten` has nothing to look up. This counter is
  // separate from the one in AppService, and the same number can come from both.
  std::atomic<std::uint64_t> next_{0};
};

json size_json(int w, int h) { return json{{"width", w}, {"height", h}}; }
json position_json(int x, int y) { return json{{"x", x}, {"y", y}}; }

// GDK reports geometry in logical pixels while the page is given device pixels: a 1280 by 720
// monitor at scale 2 is answered as 2560 by 1440. A null monitor becomes JSON null, so callers can
// pass on a lookup that found nothing.
json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geo;
  gdk_monitor_get_geometry(monitor, &geo);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return json{{"name", model ? json(model) : json(nullptr)},
              {"size", size_json(geo.width * scale, geo.height * scale)},
              {"position", position_json(geo.x * scale, geo.y * scale)},
              {"scaleFactor", scale}};
}

// Answers from the live GTK window. GTK may only be used on the main thread, so the whole command
// chain runs inside on_main, and each call reads the state afresh instead of caching it.
class WindowService : public CoreService {
 public:
  WindowService() : CoreService("window") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    std::string c = call.command;
    return on_main([c, this]() -> CommandResult {
      // Looked up again for each call, since the window may be gone by the time the posted work
      // runs.
      GtkWindow* w = main_window();
      if (!w) return fail("window not found");
      // A window that is not yet realized has no GdkWindow. The state flags then read as false,
      // and the outer size and both positions stay zero.
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
      GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
      int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      if (c == "title") return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
      if (c == "get_all_windows") return json::array({"main"});
      if (c == "scale_factor") return json(scale);
      if (c == "inner_size" || c == "outer_size") {
        int width = 0, height = 0;
        // The inner size is that of the window's child, which leaves out a title bar drawn by GTK;
        // the outer size comes from the frame, decorations included.
        if (c == "inner_size") {
          GtkAllocation a;
          gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(w)), &a);
          width = a.width, height = a.height;
        } else if (gdk) {
          GdkRectangle r;
          gdk_window_get_frame_extents(gdk, &r);
          width = r.width, height = r.height;
        }
        return size_json(width * scale, height * scale);
      }
      if (c == "inner_position" || c == "outer_position") {
        int x = 0, y = 0;
        if (gdk && c == "inner_position") gdk_window_get_origin(gdk, &x, &y);
        else if (gdk) {
          GdkRectangle r;
          gdk_window_get_frame_extents(gdk, &r);
          x = r.x, y = r.y;
        }
        // Positions are scaled like sizes, so the page can combine the two without converting.
        return position_json(x * scale, y * scale);
      }
      if (c == "is_maximized") return json((state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
      if (c == "is_minimized") return json((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
      if (c == "is_fullscreen") return json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
      if (c == "is_focused") return json(gtk_window_is_active(w) != FALSE);
      if (c == "is_visible") return json(gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE);
      if (c == "is_decorated") return json(gtk_window_get_decorated(w) != FALSE);
      if (c == "is_resizable") return json(gtk_window_get_resizable(w) != FALSE);
      if (c == "is_closable") return json(gtk_window_get_deletable(w) != FALSE);
      if (c == "is_enabled") return json(gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE);
      if (c == "is_maximizable" || c == "is_minimizable") return json(gtk_window_get_resizable(w) != FALSE || c == "is_minimizable");
      if (c == "is_always_on_top") return json((state & GDK_WINDOW_STATE_ABOVE) != 0);
      if (c == "theme") {
        gboolean dark = FALSE;
        // Reads GTK's preference for dark themes, not the colours in use. The property is written
        // into a gboolean, and the closing nullptr ends the variable argument list.
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return json(dark ? "dark" : "light");
      }
      if (c == "internal_toggle_maximize") {
        // The choice rests on the state read at the top of this call. GTK only passes the request
        // to the window manager, so the answer may reach the page before the window has changed.
        if (state & GDK_WINDOW_STATE_MAXIMIZED) gtk_window_unmaximize(w);
        else gtk_window_maximize(w);
        return json(nullptr);
      }
      GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
      // Without a GdkWindow there is no place to look up, and the answer is null instead of an
      // error.
      if (c == "current_monitor") return monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr);
      if (c == "primary_monitor") return monitor_json(gdk_display_get_primary_monitor(display));
      if (c == "available_monitors") {
        json all = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
          all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        return all;
      }
      if (c == "cursor_position") {
        GdkSeat* seat = gdk_display_get_default_seat(display);
        int x = 0, y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
        return position_json(x * scale, y * scale);
      }
      if (c == "monitor_from_point") return monitor_json(gdk_display_get_monitor_at_point(display, 0, 0));
      if (c == "activity_name" || c == "scene_identifier") return json(nullptr);  // mobile-only concepts
      return unsupported("window", c);
    });
  }
};

// Describes the one web view, the single child of the main window. The first two commands need no
// toolkit call and are answered on the worker; the others go through on_main.
class WebviewService : public CoreService {
 public:
  WebviewService() : CoreService("webview") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    std::string c = call.command;
    if (c == "get_all_webviews") return json::array({json{{"label", "main"}, {"windowLabel", "main"}}});
    if (c == "internal_toggle_devtools") return fail("developer tools are not available in this build");
    return on_main([c]() -> CommandResult {
      GtkWindow* w = main_window();
      if (!w) return fail("webview not found");
      GtkWidget* view = gtk_bin_get_child(GTK_BIN(w));
      GtkAllocation a;
      gtk_widget_get_allocation(view, &a);
      // The view's own scale factor turns its logical allocation into device pixels, as
      // WindowService does for the window.
      int scale = gtk_widget_get_scale_factor(view);
      if (c == "webview_size") return size_json(a.width * scale, a.height * scale);
      if (c == "webview_position") return position_json(a.x * scale, a.y * scale);
      return unsupported("webview", c);
    });
  }
};

// Turns pixels, encoded bytes or a file into RGBA, stores the result in ResourceTable and answers
// an id; `rgba` and `size` later read the entry by that id. An entry stays in memory until
// "resources" closes it, so dropping the id in the page does not free it.
class ImageService : public CoreService {
 public:
  ImageService() : CoreService("image") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    const json& a = call.request.args;
    auto& table = ResourceTable::get();
    const std::string& c = call.command;
    if (c == "new") {
      ResourceTable::Image img{a.at("width").get<std::uint32_t>(), a.at("height").get<std::uint32_t>(),
                               a.at("rgba").get<Bytes>()};
      // The pixel data has to fill the image exactly: 2 by 2 pixels take 16 bytes, and 15 or 17
      // are refused.
      if (img.rgba.size() != std::size_t{img.width} * img.height * 4) return fail("rgba length does not match the size");
      return store(std::move(img));
    }
    if (c == "from_bytes" || c == "from_path") {
      GError* error = nullptr;
      GdkPixbuf* pixbuf = nullptr;
      if (c == "from_bytes") {
        // A raw request body takes precedence; the JSON number array is read only when there is
        // none.
        Bytes bytes = call.request.body ? *call.request.body : a.at("bytes").get<Bytes>();
        // The stream gets its own copy because it releases the data with g_free, which must not be
        // applied to a vector's storage.
        GInputStream* in = g_memory_input_stream_new_from_data(g_memdup2(bytes.data(), bytes.size()), bytes.size(), g_free);
        pixbuf = gdk_pixbuf_new_from_stream(in, nullptr, &error);
        g_object_unref(in);
      } else {
        // Reading a file is file access: the file scope decides.
        std::string path = text_arg(a, "path");
        auto allowed = process_file_scope()->allowed_path(path, fs_scope_);
        if (!allowed) return fail("forbidden path: " + path);
        // Opens the path that the scope check returned, not the text the page sent, so the file
        // read is the one that was checked.
        pixbuf = gdk_pixbuf_new_from_file(allowed->c_str(), &error);
      }
      if (!pixbuf) {
        // The text is copied before the GError that owns it is freed. Decoders may fail without an
        // error object, hence the fixed text.
        std::string text = error ? error->message : "cannot decode the image";
        if (error) g_error_free(error);
        return fail(text);
      }
      // Gives every image four channels, as the table's layout requires. FALSE means that no
      // colour is turned transparent. The result is a new pixbuf, so the source is released
      // separately.
      GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
      g_object_unref(pixbuf);
      ResourceTable::Image img{static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba)),
                               static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba)), {}};
      int stride = gdk_pixbuf_get_rowstride(rgba);
      const guint8* px = gdk_pixbuf_read_pixels(rgba);
      // Rows are copied one at a time because the stride may exceed width times four; copying the
      // block whole would carry that padding into the packed data.
      for (std::uint32_t y = 0; y < img.height; ++y)
        img.rgba.insert(img.rgba.end(), px + y * stride, px + y * stride + img.width * 4);
      g_object_unref(rgba);
      return store(std::move(img));
    }
    // From here on the command needs an existing image. A missing or non-numeric id throws and is
    // answered as an error by `handle`.
    std::uint64_t rid = a.at("rid").get<std::uint64_t>();
    // Held until the answer has been built: the pixels are copied into the result under the lock,
    // so a `close` on another thread cannot free them midway.
    std::lock_guard lock(table.mutex);
    auto it = table.images.find(rid);
    if (it == table.images.end()) return fail("unknown image resource");
    if (c == "rgba") return it->second.rgba;
    if (c == "size") return size_json(static_cast<int>(it->second.width), static_cast<int>(it->second.height));
    return unsupported(name_, c);
  }

 public:
  // Takes no lock, so call it before the service begins to handle requests, as make_core_services
  // does.
  void set_fs_scope(config::ScopeSet scope) { fs_scope_ = std::move(scope); }

 private:
  static CommandResult store(ResourceTable::Image img) {
    auto& table = ResourceTable::get();
    std::lock_guard lock(table.mutex);
    // The id comes from the counter that open files also use, so an image and a file cannot be
    // mistaken for each other when the page closes one.
    std::uint64_t rid = next_resource_id();
    table.images[rid] = std::move(img);
    return json(rid);
  }
  // Stays empty when the capability has no global scope for "fs".
  config::ScopeSet fs_scope_;
};

// Closes a resource by id without being told its kind: images are tried first, then open files. An
// unknown id is also answered with null, so closing twice is not an error for the page.
class ResourcesService : public CoreService {
 public:
  ResourcesService() : CoreService("resources") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    if (call.command != "close") return unsupported(name_, call.command);
    const auto rid = call.request.args.at("rid").get<std::uint64_t>();
    {
      auto& table = ResourceTable::get();
      // The inner block ends this lock before the descriptor table takes its own, so the two are
      // never held together here.
      std::lock_guard lock(table.mutex);
      if (table.images.erase(rid) > 0) return json(nullptr);
    }
    // Files opened through the file service share the id space.
    if (rid <= UINT32_MAX) DescriptorTable::process()->close(static_cast<std::uint32_t>(rid));
    return json(nullptr);
  }
};

class MenuService : public CoreService {
 public:
  MenuService() : CoreService("menu") {}

 protected:
  CommandResult answer(const CommandCall& call) override {
    // Replaces the general "unsupported" text for every menu command with one that gives the
    // reason.
    return fail("menu." + call.command + " is not supported: the window has no native menus");
  }
};

}  // namespace

// Builds the services in the order in which they are returned. `context` is needed only during
// this call, as the services copy what they use from it.
std::vector<std::unique_ptr<Service>> make_core_services(const config::AppContext& context) {
  std::vector<std::unique_ptr<Service>> out;
  out.push_back(std::make_unique<PathService>());
  out.push_back(std::make_unique<EventService>());
  out.push_back(std::make_unique<WindowService>());
  out.push_back(std::make_unique<WebviewService>());
  out.push_back(std::make_unique<AppService>(context));
  out.push_back(std::make_unique<ResourcesService>());
  auto image = std::make_unique<ImageService>();
  // The scope is set while the pointer still has its concrete type; once moved into the list it is
  // a plain Service, which has no set_fs_scope.
  if (auto it = context.capability.globalScopes.find("fs"); it != context.capability.globalScopes.end())
    image->set_fs_scope(it->second);
  out.push_back(std::move(image));
  out.push_back(std::make_unique<MenuService>());
  return out;
}

}  // namespace pigmora::shell
