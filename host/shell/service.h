// What the shell hands a host service for one command, and what it gets back.
// Plain C++: no toolkit types, so services and the access test are testable
// without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/config/capability.h"

namespace pigmora::shell {

using Bytes = std::vector<std::uint8_t>;

// One decoded page request. `args` is the JSON argument object; for raw-byte
// calls (file writes) `body` holds the bytes and `headers` the side values
// (`path`, `options`).
struct CommandRequest {
  std::string cmd;          // "plugin:fs|write_file" or an own command
  nlohmann::json args = nlohmann::json::object();
  std::optional<Bytes> body;
  nlohmann::json headers = nlohmann::json::object();
};

// The scope the access test resolved for this call (matching grants' command
// scopes plus the service's global scope).
using ResolvedScope = config::ScopeSet;

struct CommandError {
  std::string message;
};

// A successful answer is JSON or raw bytes; a failure carries the text the
// page's Promise is rejected with.
using CommandResult = std::variant<nlohmann::json, Bytes, CommandError>;

inline CommandResult fail(std::string message) { return CommandError{std::move(message)}; }

// Deferred answer: services that block (dialogs, file I/O, HTTP) answer later,
// from any thread; the shell moves the answer to the main thread.
using Responder = std::function<void(CommandResult)>;

struct CommandCall {
  std::string service;   // "fs"
  std::string command;   // "write_file"
  CommandRequest request;
  ResolvedScope scope;
  std::string windowLabel;
};

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string name() const = 0;
  // Every command the service knows (allowed by the capability or not).
  virtual std::vector<std::string> commands() const = 0;
  // Called once during the build, in registration order.
  virtual void initialize(const nlohmann::json& settings) { (void)settings; }
  // Runs on a worker thread; must call `respond` exactly once.
  virtual void handle(CommandCall call, Responder respond) = 0;
};

}  // namespace pigmora::shell
