/*
 * Runs the process from service registration to exit. `run_host_with` fills the builder, has a
 * second thread with a larger stack build the context, then builds and runs the application on the
 * calling thread. Errors from these steps end in `fail_startup` with exit code 101, and a normal
 * end exits with 0.
 */
#include "src/lib/host.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "host/shell/services/host_services.h"
#include "host/shell/shell.h"
#include "host/shell/services/screen_picker.h"
#include "src/lib/own_commands.h"

namespace pigmora {
namespace {

[[noreturn]] void fail_startup(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // A studio started from the launcher has no terminal to show that line.
  shell::show_startup_failure(line);
  std::exit(101);
}

// Lives on the stack of `run_host_with`. The thread writes it, and the caller reads it only after
// the join, so it needs no lock.
struct ContextJob {
  ContextBuilder build;
  assets::EmbeddedAssetTable table;
  std::optional<config::AppContext> context;
  std::string error;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // The kernel keeps 15 characters of a thread name.
  std::string shortName(kContextThreadName.substr(0, 15));
  pthread_setname_np(pthread_self(), shortName.c_str());
  // An exception leaving a thread's start function would terminate the process, so it is turned
  // into text for the caller to report. Running out of memory aborts instead.
  try {
    job->context.emplace(job->build(std::move(job->table)));
  } catch (const std::bad_alloc&) {
    std::abort();
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown error";
  }
  return nullptr;
}

}  // namespace

bool setup_hook(shell::App&, std::string&) { return true; }

void run_host_with(ContextBuilder build_context) {
  shell::Builder builder;
  // Services initialise in the order they are registered, after the core ones.
  builder.register_service(shell::make_shell_open_service());
  builder.register_service(shell::make_dialog_service());
  builder.register_service(shell::make_fs_service());
  builder.register_service(shell::make_os_service());
  builder.register_service(shell::make_http_service());
  builder.register_service(shell::make_updater_service());
  builder.register_service(shell::make_screen_picker_service());
  builder.set_command_handler(app_command_handler);
  builder.set_setup(setup_hook);

  ContextJob job{build_context, assets::embedded_asset_table(), std::nullopt, {}};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fail_startup(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  rc = pthread_join(thread, nullptr);
  if (rc != 0) fail_startup(std::string("failed to wait for the context-creation thread: ") + std::strerror(rc));
  // An empty context means that the builder threw, and `error` then holds the reason.
  if (!job.context)
    fail_startup("creating the generated application context failed: " + job.error);

  auto app = std::move(builder).build(std::move(*job.context));
  if (!app.ok()) fail_startup("error while running the application: " + app.error());
  auto result = app.get()->run();
  if (!result.ok()) fail_startup("error while running the application: " + result.error());
  // `std::exit` does not destroy local objects, so the application is released by hand first.
  app.get().reset();
  std::exit(0);
}

void run_host() { run_host_with(config::build_app_context); }

}  // namespace pigmora
