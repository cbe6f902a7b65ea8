// The desktop webview shell: builder, service registry, build and run.
// Toolkit types stay inside the shell's .cpp files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/config/app_context.h"
#include "host/shell/service.h"

namespace pigmora::shell {

class App;

// A page command that no service claims. The handler owns it: it answers
// through `resolve` or leaves it unanswered and returns false.
struct OwnCommandRequest {
  std::string cmd;
  nlohmann::json args;
  std::function<void(CommandResult)> resolve;
};

// Stateless callables (plain function pointers): nothing can be captured.
using CommandHandler = bool (*)(OwnCommandRequest request);
using SetupStep = bool (*)(App& app, std::string& error);

template <typename T>
struct Result {
  std::variant<T, std::string> value;
  bool ok() const { return value.index() == 0; }
  T& get() { return std::get<0>(value); }
  const std::string& error() const { return std::get<1>(value); }
};

class Builder {
 public:
  Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;
  ~Builder();

  const std::string& request_key() const;
  Builder& register_service(std::unique_ptr<Service> service);
  Builder& set_command_handler(CommandHandler handler);
  Builder& set_setup(SetupStep step);
  std::vector<std::string> service_names() const;

  Result<std::unique_ptr<App>> build(config::AppContext context) &&;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class App {
 public:
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Runs the event loop on the calling thread until the last window closes.
  Result<std::monostate> run();

  // Names of every service in initialisation order (core services first).
  std::vector<std::string> service_order() const;
  const config::AppContext& context() const;

  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// Shows `message` in a window when a display can be opened (and waits for
// the user to close it); does nothing otherwise. For failures at start-up,
// which also go to standard error.
void show_startup_failure(const std::string& message);

// Fixed-runtime rule: only a fixed runtime install mode names a browser folder.
// Returns the value to set for WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, if any.
std::optional<std::string> fixed_runtime_folder(const config::BundleConfig& bundle,
                                                const std::string& resourceDir);

}  // namespace pigmora::shell
