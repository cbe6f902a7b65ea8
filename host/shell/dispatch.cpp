/*
 * Takes a page's message through a fixed series of gates and hands it to whatever answers it. The
 * page's origin is tested first, then the message is decoded with the key, and then shell commands
 * are looked up by name. What remains goes through the access check, which leads to the
 * application's handler, a refusal or a service. Shell commands and services run through the
 * executor, while refusals and the application's handler run on the calling thread.
 */
#include "host/shell/dispatch.h"

#include "host/shell/access/access.h"
#include "host/shell/access/json_limits.h"
#include "host/shell/access/request.h"
#include "host/shell/main_thread.h"

namespace pigmora::shell {

bool is_app_origin(std::string_view uri, std::string_view origin) {
  if (uri.size() < origin.size() || uri.substr(0, origin.size()) != origin) return false;
  // "pigmo://localhost.evil" or "pigmo://localhost:1" is another origin.
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

// The outer "ok" keeps a JSON result that has its own "bytes" member apart from binary data. A
// result that is neither bytes nor JSON comes out as null.
std::string encode_reply(const CommandResult& result) {
  if (const auto* bytes = std::get_if<Bytes>(&result)) return dump_answer(nlohmann::json{{"bytes", encode_base64(*bytes)}});
  if (const auto* json = std::get_if<nlohmann::json>(&result)) return dump_answer(nlohmann::json{{"ok", *json}});
  return dump_answer(nlohmann::json{{"ok", nullptr}});
}

// The capability is kept by reference and the services as raw pointers, so both must outlive the
// dispatcher and its queued work. Command lists are copied here; later changes to a service's list
// are not seen. If two services share a name, the later one replaces the earlier.
Dispatcher::Dispatcher(const config::Capability& capability, const std::vector<std::unique_ptr<Service>>& services,
                       std::string requestKey, CommandHandler handler, Executor executor)
    : capability_(capability), key_(std::move(requestKey)), handler_(handler), executor_(std::move(executor)) {
  for (const auto& s : services) {
    services_[s->name()] = s.get();
    commands_[s->name()] = s->commands();
  }
  if (!executor_) executor_ = [](std::function<void()> work) { run_on_worker(std::move(work)); };
}

// A repeated name replaces the earlier command. The map has no lock and `dispatch` reads it, so
// add commands before requests can arrive on another thread.
void Dispatcher::add_shell_command(std::string name, ShellCommand run) { shellCommands_[std::move(name)] = std::move(run); }

void Dispatcher::dispatch(const std::string& message, const PageInfo& page, Responder respond) const {
  if (!page.appOrigin) {
    respond(fail("Invalid request"));
    return;
  }
  auto decoded = decode_request(message, key_);
  if (auto* error = std::get_if<std::string>(&decoded)) {
    respond(fail(*error));
    return;
  }
  // Shell commands are looked up before the access check, so one hides a service or application
  // command of the same name.
  CommandRequest request = std::move(std::get<CommandRequest>(decoded));
  if (auto it = shellCommands_.find(request.cmd); it != shellCommands_.end()) {
    // They may wait on the keyring: not on the thread that draws the window.
    executor_([run = it->second, args = std::move(request.args), respond]() {
      try {
        respond(run(args));
      } catch (const std::exception& e) {
        respond(fail(e.what()));
      }
    });
    return;
  }

  AccessRequest access{request.cmd, page.windowLabel, page.viewLabel, page.appOrigin, page.pageUrl};
  // Answers null for an unknown service. The pointer stays valid because `commands_` is filled
  // only in the constructor.
  ServiceLookup lookup = [this](std::string_view name) -> const std::vector<std::string>* {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
  };
  AccessDecision decision = check_access(capability_, access, lookup);

  if (std::holds_alternative<OwnCommand>(decision)) {
    // Answered right here, on the thread that delivered the request.
    std::string name = request.cmd;
    // A handler that returns false must not have responded, or the page would be answered twice.
    // An empty handler counts as not found.
    bool handled = handler_ && handler_(OwnCommandRequest{request.cmd, std::move(request.args), respond});
    if (!handled) respond(fail("Command " + name + " not found"));
    return;
  }
  if (auto* refused = std::get_if<AccessRefused>(&decision)) {
    respond(fail(refused->message));
    return;
  }
  auto& granted = std::get<AccessGranted>(decision);
  // The grant must name a registered service, since the result of find is used directly.
  Service* service = services_.find(granted.service)->second;
  CommandCall call{granted.service, granted.command, std::move(request), std::move(granted.scope), page.windowLabel};
  // Exceptions become answers here because the worker pool would only log them and the page would
  // keep waiting. A service must not throw once it has responded. bad_alloc derives from
  // std::exception, so it has to be caught first.
  executor_([service, call = std::move(call), respond]() mutable {
    try {
      service->handle(std::move(call), respond);
    } catch (const std::bad_alloc&) {
      respond(fail("out of memory: the request is too large"));
    } catch (const std::exception& e) {
      respond(fail(e.what()));
    } catch (...) {
      respond(fail("internal error"));
    }
  });
}

}  // namespace pigmora::shell
