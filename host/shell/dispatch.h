// From one bridge message to one answer: key check, own commands, the access
// test, then the service on a worker thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/config/capability.h"
#include "host/shell/service.h"
#include "host/shell/shell.h"

namespace pigmora::shell {

struct PageInfo {
  std::string windowLabel;
  std::string viewLabel;
  bool appOrigin = false;
  std::string pageUrl;
};

// True when `uri` lies on the application's own origin ("pigmo://localhost").
bool is_app_origin(std::string_view uri, std::string_view origin);

// The JSON text the page's bridge unpacks: {"ok": value} or {"bytes": base64}.
std::string encode_reply(const CommandResult& result);

using Executor = std::function<void(std::function<void()>)>;

class Dispatcher {
 public:
  Dispatcher(const config::Capability& capability, const std::vector<std::unique_ptr<Service>>& services,
             std::string requestKey, CommandHandler handler, Executor executor = {});

  // `respond` is called exactly once, from any thread. A page that is not on
  // the app origin gets no answer from anything, own commands included.
  void dispatch(const std::string& message, const PageInfo& page, Responder respond) const;

  // A command the shell answers itself, on a worker thread, without the
  // access test (it is no page-facing service); the key is still required.
  using ShellCommand = std::function<CommandResult(const nlohmann::json& args)>;
  void add_shell_command(std::string name, ShellCommand run);

 private:
  const config::Capability& capability_;
  std::map<std::string, Service*, std::less<>> services_;
  std::map<std::string, std::vector<std::string>, std::less<>> commands_;
  std::string key_;
  CommandHandler handler_;
  Executor executor_;
  std::map<std::string, ShellCommand, std::less<>> shellCommands_;
};

}  // namespace pigmora::shell
