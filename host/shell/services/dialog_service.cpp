/*
 * Serves the page's "open" and "save" commands with GTK's native file chooser and answers the
 * picked path or paths, or null when the user cancels. A request is parsed where it arrives, then
 * posted to the main thread, where open_dialog shows it or queues it behind the one on screen. The
 * chooser's response signal ends a run: the picks are checked, added to the shared file scope and
 * answered, then the next waiting dialog starts. The shown flag and the queue are plain globals
 * without a lock, so they must be touched on the main thread alone.
 */
#include "host/shell/services/dialog_service.h"

#include <gtk/gtk.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "host/shell/main_thread.h"
#include "host/shell/window_registry.h"

namespace pigmora::shell {

namespace {

// A missing key and an explicit null both read as not given, while a wrong type throws;
// DialogService::handle turns that into the failure answer.
std::optional<std::string> optional_text(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("dialog option ") + key + " must be a string");
  return it->get<std::string>();
}

bool optional_flag(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw std::invalid_argument(std::string("dialog option ") + key + " must be a boolean");
  return it->get<bool>();
}

// What one dialog needs until its response arrives. It is allocated in open_dialog, passed through
// the signal as a raw pointer and freed in on_response.
struct DialogRun {
  Responder respond;
  std::shared_ptr<FsScope> scope;
  bool save = false;
  bool multiple = false;
  GtkFileChooserNative* chooser = nullptr;
};

// One modal file dialog at a time (main thread only): further requests wait
// their turn, and past a short queue they are refused.
constexpr std::size_t kMaxWaitingDialogs = 16;
bool g_dialogShown = false;
std::deque<std::function<void()>> g_waitingDialogs;

// Runs at the end of a dialog. The flag must be cleared before next(), which re-enters
// open_dialog: with the flag still set, the request would go back into the queue and nothing would
// be shown.
void show_next_dialog() {
  g_dialogShown = false;
  if (g_waitingDialogs.empty()) return;
  auto next = std::move(g_waitingDialogs.front());
  g_waitingDialogs.pop_front();
  next();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  nlohmann::json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The list and its strings belong to the caller: each name is copied, then freed, and the list
    // itself goes last.
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    std::vector<std::string> paths;
    for (GSList* l = files; l; l = l->next) {
      paths.emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(files);
    // The page speaks UTF-8 only: a name the file system gives in another
    // encoding is refused here rather than mangled into another file's name.
    for (const auto& p : paths) {
      // One bad name refuses the whole selection, before a single path has joined the scope.
      if (g_utf8_validate(p.data(), static_cast<gssize>(p.size()), nullptr)) continue;
      gchar* shown = g_filename_display_basename(p.c_str());
      std::string message = std::string("This file's name cannot be used; rename it (") + shown + ")";
      g_free(shown);
      g_object_unref(run->chooser);
      run->respond(fail(std::move(message)));
      show_next_dialog();  // or every later dialog waits behind this one
      return;
    }
    // Scope first: a write that follows the answer must already pass.
    for (const auto& p : paths) run->scope->add_path(p);
    // With multiple set, even one pick is a list: ["/a/x.txt"] rather than "/a/x.txt". Cancelling
    // leaves the answer null.
    if (run->multiple) answer = paths;
    else if (!paths.empty()) answer = paths.front();
  }
  g_object_unref(run->chooser);
  run->respond(answer);
  show_next_dialog();
}

void open_dialog(const FileDialogOptions& options, bool save, Responder respond, std::shared_ptr<FsScope> scope) {
  if (g_dialogShown) {
    // One shown plus 16 waiting may exist; the next request is refused at once.
    if (g_waitingDialogs.size() >= kMaxWaitingDialogs) return respond(fail("a dialog is already open"));
    // Keeps the whole request and runs open_dialog anew when its turn comes; mutable, so that the
    // captured responder and scope can be moved on.
    g_waitingDialogs.push_back([options, save, respond = std::move(respond), scope = std::move(scope)]() mutable {
      open_dialog(options, save, std::move(respond), std::move(scope));
    });
    return;
  }
  g_dialogShown = true;
  // Saving wins over the directory flag, which counts for open alone.
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options.title.value_or(save ? "Save File" : "Open File");
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), main_window(), action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  gtk_file_chooser_set_select_multiple(fc, !save && options.multiple);

  // The default path is a hint: the error_code overloads keep a missing or unreadable path from
  // throwing. With "/home/u/a.txt", a save starts in /home/u with a.txt as the proposed name,
  // while an open preselects the file if it exists.
  if (options.defaultPath && !options.defaultPath->empty()) {
    namespace fs = std::filesystem;
    fs::path p(*options.defaultPath);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(fc, p.c_str());
    } else {
      if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
        gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
      if (save) gtk_file_chooser_set_current_name(fc, p.filename().c_str());
      else if (fs::exists(p, ec)) gtk_file_chooser_set_filename(fc, p.c_str());
    }
  }
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // "png" gives "*.png" and, further down, "*.PNG"; "*" has no upper-case form, so it gets one
      // pattern.
      std::string pattern = ext == "*" ? "*" : "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      // Upper-case names should match too.
      std::string upper = pattern;
      for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      if (upper != pattern) gtk_file_filter_add_pattern(filter, upper.c_str());
    }
    // The chooser takes over the filter's floating reference, so there is no unref here.
    gtk_file_chooser_add_filter(fc, filter);
  }

  auto* run = new DialogRun{std::move(respond), std::move(scope), save, !save && options.multiple, chooser};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

class DialogService : public Service {
 public:
  explicit DialogService(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}
  std::string name() const override { return "dialog"; }
  std::vector<std::string> commands() const override { return {"ask", "confirm", "message", "open", "save"}; }

  void handle(CommandCall call, Responder respond) override {
    if (call.command != "save" && call.command != "open") {
      // Registered, but the capability never lets these through.
      respond(fail("Command " + call.command + " is not supported"));
      return;
    }
    FileDialogOptions options;
    // respond is not moved until parsing has succeeded, so the catch can still answer with it.
    try {
      options = read_dialog_options(call.request.args);
    } catch (const std::exception& e) {
      respond(fail(e.what()));
      return;
    }
    bool save = call.command == "save";
    // GTK calls belong on the main thread. The lambda owns its options, responder and a share of
    // the scope, as this call may have returned before it runs.
    post_to_main([options = std::move(options), save, respond = std::move(respond), scope = scope_]() mutable {
      open_dialog(options, save, std::move(respond), std::move(scope));
    });
  }

 private:
  std::shared_ptr<FsScope> scope_;
};

}  // namespace

FileDialogOptions read_dialog_options(const nlohmann::json& args) {
  FileDialogOptions out;
  if (args.is_null()) return out;
  if (!args.is_object()) throw std::invalid_argument("dialog arguments must be an object");
  const nlohmann::json& o = args.contains("options") ? args.at("options") : args;
  if (o.is_null()) return out;
  if (!o.is_object()) throw std::invalid_argument("dialog options must be an object");
  out.title = optional_text(o, "title");
  out.defaultPath = optional_text(o, "defaultPath");
  out.multiple = optional_flag(o, "multiple");
  out.directory = optional_flag(o, "directory");
  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("dialog option filters must be a list");
    for (const auto& f : *it) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string())
        throw std::invalid_argument("each dialog filter needs a name");
      FileFilterSpec spec{f["name"].get<std::string>(), {}};
      if (auto ex = f.find("extensions"); ex != f.end()) {
        if (!ex->is_array()) throw std::invalid_argument("dialog filter extensions must be a list");
        for (const auto& e : *ex) {
          if (!e.is_string()) throw std::invalid_argument("dialog filter extensions must be strings");
          std::string ext = e.get<std::string>();
          // Both ".png" and "png" end up as "png", since open_dialog adds the "*." itself; a lone
          // "." becomes empty and is dropped.
          if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
          if (!ext.empty()) spec.extensions.push_back(ext);
        }
      }
      out.filters.push_back(std::move(spec));
    }
  }
  return out;
}

std::unique_ptr<Service> make_dialog_service(std::shared_ptr<FsScope> scope) {
  return std::make_unique<DialogService>(std::move(scope));
}

}  // namespace pigmora::shell
