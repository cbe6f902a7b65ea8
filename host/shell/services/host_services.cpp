/*
 * Builds several of the host's services on request and holds two small ones: one opens links, the
 * other turns down each update command with a reason. A link request is checked on the calling
 * thread, and a permitted one is launched through the main thread, so its answer can arrive after
 * handle has returned. The responder is moved along that path because it must be called where the
 * outcome is known.
 */
#include "host/shell/services/host_services.h"

#include <gio/gio.h>

#include "host/config/bundle/bundle_marker.h"
#include "host/config/updater.h"
#include "host/shell/access/open_pattern.h"
#include "host/shell/services/dialog_service.h"
#include "host/shell/file_scope.h"
#include "host/shell/main_thread.h"
#include "host/shell/services/fs_service.h"
#include "host/shell/services/os_service.h"

namespace pigmora::shell {
namespace {

// Opens web, mail and telephone links with the desktop's default handler;
// never through a shell.
class ShellOpenService : public Service {
 public:
  std::string name() const override { return "shell"; }
  std::vector<std::string> commands() const override { return {"execute", "kill", "open", "spawn", "stdin_write"}; }
  void handle(CommandCall call, Responder respond) override {
    if (call.command != "open") {
      respond(fail("Command " + call.command + " is not supported"));
      return;
    }
    const auto& args = call.request.args;
    // The tests depend on their order: operator[] on a const json object must not be given a
    // missing key, so contains comes before it.
    if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
      respond(fail("open needs a path"));
      return;
    }
    open_with_desktop(args["path"].get<std::string>(), std::move(respond));
  }
};

// Reads its settings; with no public key no update could ever be accepted,
// so its commands say so instead of pretending to check.
class UpdaterService : public Service {
 public:
  std::string name() const override { return "updater"; }
  std::vector<std::string> commands() const override { return {"check", "download", "download_and_install", "install"}; }
  void initialize(const nlohmann::json& settings) override {
    // Null settings become an empty object, so the reader is handed an object even when nothing
    // was configured.
    settings_ = config::read_updater_settings(settings.is_null() ? nlohmann::json::object() : settings);
  }
  void handle(CommandCall, Responder respond) override {
    if (settings_.pubkey.empty()) {
      respond(fail("updates are disabled: no update signing key is configured"));
      return;
    }
    // The packaging kind decides how an update would be installed.
    if (config::bundle_kind() == "deb") {
      respond(fail("this installation is a Debian package: updates come through the system's package manager"));
      return;
    }
    // Reached with a key set and a bundle kind other than "deb".
    respond(fail("updates are not available for a build that was not installed from a package"));
  }

 private:
  config::UpdaterSettings settings_;
};

}  // namespace

void open_with_desktop(std::string target, Responder respond) {
  if (!may_open(target)) {
    respond(fail("Scoped shell IO error: " + target + " is not allowed to be opened"));
    return;
  }
  // The lambda owns the target and the responder, since this function can return before the main
  // thread runs it.
  post_to_main([target = std::move(target), respond = std::move(respond)] {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(target.c_str(), nullptr, &error)) {
      respond(nlohmann::json(nullptr));
    } else {
      // The message is copied before g_error_free releases it. GLib may also report failure
      // without an error, hence the second text.
      std::string text = error ? error->message : "no application can open " + target;
      if (error) g_error_free(error);
      respond(fail(text));
    }
  });
}

std::unique_ptr<Service> make_shell_open_service() { return std::make_unique<ShellOpenService>(); }
// Calls the overload that takes a file scope, not itself.
std::unique_ptr<Service> make_dialog_service() { return make_dialog_service(process_file_scope()); }
std::unique_ptr<Service> make_fs_service() { return std::make_unique<FsService>(process_file_scope()); }
std::unique_ptr<Service> make_os_service() { return std::make_unique<OsService>(); }
std::unique_ptr<Service> make_updater_service() { return std::make_unique<UpdaterService>(); }

}  // namespace pigmora::shell
