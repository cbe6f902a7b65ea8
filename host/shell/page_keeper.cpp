/*
 * Follows the web view's load and termination signals and decides what becomes of the page's
 * state. A started load cancels a screen pick and closes the page's files; a finished one drops
 * the notices. An unexpected end of the web process queues a notice and reloads the start page,
 * until too many ends fall close together and a label replaces the view. Notices travel in a
 * single user script, which must be installed before the load that should see them.
 */
#include "host/shell/page_keeper.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "host/shell/access/json_limits.h"
#include "host/shell/services/descriptor_table.h"
#include "host/shell/services/screen_picker.h"

namespace pigmora::shell {

namespace {

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* keeper = static_cast<PageKeeper*>(data);
  if (event == WEBKIT_LOAD_STARTED) keeper->on_load_started();
  if (event == WEBKIT_LOAD_FINISHED) keeper->on_load_finished();
}

void process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  // An end the host itself asked for through the API is not a crash; a crash or an exceeded memory
  // limit is.
  static_cast<PageKeeper*>(data)->on_web_process_ended(reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
}

}  // namespace

WebKitUserScript* app_page_script(const std::string& source, const std::string& origin) {
  const std::string pattern = origin + "/*";
  const char* const allow[] = {pattern.c_str(), nullptr};
  return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
}

PageKeeper::PageKeeper(WebKitWebView* view, WebKitUserContentManager* content, GtkWidget* window,
                       std::string startUrl, std::string productName, std::string origin)
    : view_(view),
      content_(content),
      window_(window),
      startUrl_(std::move(startUrl)),
      productName_(std::move(productName)),
      origin_(std::move(origin)) {
  // The keeper holds its own references, so view and content manager outlive their removal from
  // the window and the destructor can still use them.
  g_object_ref(view_);
  g_object_ref(content_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(process_terminated), this);
}

PageKeeper::~PageKeeper() {
  // The handlers carry a raw `this`, so they go first. The script is removed while content_ is
  // still referenced.
  g_signal_handlers_disconnect_by_data(view_, this);
  remove_notices();
  g_object_unref(content_);
  g_object_unref(view_);
}

void PageKeeper::add_notice(nlohmann::json notice) {
  notices_.push_back(std::move(notice));
  install_notices();
}

void PageKeeper::install_notices() {
  // The property is not configurable, so a second script defining it in the same page would throw.
  // The old script is therefore replaced by one that carries the whole array.
  remove_notices();
  if (notices_.empty()) return;
  const std::string source =
      "Object.defineProperty(window, \"__pigmoraHostNotices\", { value: Object.freeze(" + dump_answer(notices_) +
      "), writable: false, configurable: false, enumerable: false });";
  script_ = app_page_script(source, origin_);
  webkit_user_content_manager_add_script(content_, script_);
}

void PageKeeper::remove_notices() {
  if (!script_) return;
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(script_);
  script_ = nullptr;
}

void PageKeeper::on_load_started() {
  // What the old page held goes with it: a pick it asked for, the files it opened.
  cancel_screen_pick();
  DescriptorTable::process()->close_all();
}

void PageKeeper::on_load_finished() {
  // Shown once: a later reload by the user starts without them.
  notices_ = nlohmann::json::array();
  remove_notices();
}

void PageKeeper::on_web_process_ended(bool crashed) {
  // Descriptors close for every kind of end, since the page that held their ids is gone.
  DescriptorTable::process()->close_all();
  if (!crashed || stopped_) return;
  const auto now = std::chrono::steady_clock::now();
  // Ends older than kCrashWindow are dropped before counting. Ends at 0, 50 and 110 seconds leave
  // three and stop the page; at 0, 50 and 130 the first is dropped, two remain and the page
  // reloads.
  crashes_.push_back(now);
  while (!crashes_.empty() && now - crashes_.front() > kCrashWindow) crashes_.pop_front();
  std::fprintf(stderr, "pigmora: the web process ended unexpectedly (%zu in a short time)\n", crashes_.size());
  if (crashes_.size() >= static_cast<std::size_t>(kMaxCrashes)) {
    show_stopped();
    return;
  }
  // Queued before the load begins, because the script runs at document start.
  add_notice({{"kind", "restarted"}});
  webkit_web_view_load_uri(view_, startUrl_.c_str());
}

void PageKeeper::show_stopped() {
  // Set even without a window, so later ends of the process start no reload.
  stopped_ = true;
  remove_notices();
  if (!window_) return;
  // No page any more: a plain native message in its place.
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  const std::string text = productName_ + " stopped: its page ended unexpectedly " + std::to_string(kMaxCrashes) +
                           " times in a short time.\nYour workspace is kept in storage. Close this window and start " +
                           productName_ + " again.";
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_widget_set_margin_start(label, 32);
  gtk_widget_set_margin_end(label, 32);
  gtk_container_add(GTK_CONTAINER(window_), label);
  gtk_widget_show(label);
}

}  // namespace pigmora::shell
