#include "host/shell/main_thread.h"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace pigmora::shell {
namespace {

// Work that throws must not take the process with it: the loop and the pool
// go on, and the failure is logged.
void run_guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pigmora: a task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "pigmora: a task failed\n");
  }
}

gboolean run_once(gpointer data) {
  run_guarded(*static_cast<std::function<void()>*>(data));
  return G_SOURCE_REMOVE;
}
void destroy_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void run_task(gpointer data, gpointer) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  run_guarded(*work);
}

GThreadPool* pool() {
  static GThreadPool* instance = [] {
    // Services block on dialogs, disks and the network; a few threads keep
    // one slow call from holding up the rest.
    return g_thread_pool_new(run_task, nullptr, 4, FALSE, nullptr);
  }();
  return instance;
}

}  // namespace

void post_to_main(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), destroy_work);
}

void run_on_worker(std::function<void()> work) {
  g_thread_pool_push(pool(), new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace pigmora::shell
