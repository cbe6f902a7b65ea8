// GTK / WebKitGTK side of the shell: window, browser view, private scheme,
// bridge dispatch, downloads, orderly shutdown.
#include <gtk/gtk.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "host/assets/asset_table.h"
#include "host/common/secure_random.h"
#include "host/config/app_context.h"
#include "host/config/identity.h"
#include "host/shell/access/json_limits.h"
#include "host/shell/bridge_script.h"
#include "host/shell/services/core_services.h"
#include "host/shell/dispatch.h"
#include "host/shell/instance.h"
#include "host/shell/services/downloads.h"
#include "host/shell/main_thread.h"
#include "host/shell/page_keeper.h"
#include "host/shell/navigation.h"
#include "host/shell/services/host_services.h"
#include "host/shell/services/screen_picker.h"
#include "host/shell/shell.h"
#include "host/shell/storage_guard.h"
#include "host/shell/storage_secret.h"
#include "host/shell/view_guards.h"
#include "host/shell/window_registry.h"
#include "host/shell/z85.h"

namespace pigmora::shell {

namespace {
constexpr const char* kOrigin = "pigmo://localhost";
// Only the leak bench's own build answers an inspector, and only on a
// loopback address: its heap snapshots show what the page still holds.
#ifdef PIGMORA_BENCH_INSPECTOR
constexpr bool kBenchInspector = true;
#else
constexpr bool kBenchInspector = false;
#endif
GtkWindow* g_main_window = nullptr;
// A hung page still lets the window close; a busy machine saving a large
// workspace gets time to finish.
constexpr int kCloseWaitMs = 10000;
// How long the close waits for the engine to commit the page's last writes.
constexpr gint64 kCommitWaitUs = 10 * G_USEC_PER_SEC;
constexpr guint kCommitPollMs = 25;
constexpr const char* kCloseMarkKey = "quorvel-close-mark-v1";
// Beyond this an answer is refused rather than copied into the engine, whose
// allocation failures end the process.
constexpr std::size_t kMaxAnswerBytes = std::size_t{512} << 20;
}  // namespace

struct App::Impl {
  config::AppContext ctx;
  std::string key;
  std::vector<std::unique_ptr<Service>> services;
  CommandHandler handler = nullptr;
  SetupStep setup = nullptr;
  std::unique_ptr<Dispatcher> dispatcher;

  GtkApplication* gtkApp = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* webContext = nullptr;
  bool closing = false;
  bool closeReady = false;
  guint closeTimer = 0;
  std::string closeMark;
  gint64 commitDeadline = 0;
  bool writesCommitted = false;
  bool automation = false;
  std::string setupError;
  std::filesystem::path storageDatabase;
  std::unique_ptr<PageKeeper> keeper;
  StorageSecretSource secretSource;
  StorageSecrets secrets;
  std::mutex secretsMutex;  // the keep command runs on a worker thread
  App* owner = nullptr;

  ~Impl() {
    keeper.reset();
    if (webContext) g_object_unref(webContext);
    if (gtkApp) g_object_unref(gtkApp);
  }

  std::string app_data_dir() const {
    return (std::filesystem::path(g_get_user_data_dir()) / ctx.config.identifier).string();
  }
  std::string app_cache_dir() const {
    return (std::filesystem::path(g_get_user_cache_dir()) / ctx.config.identifier).string();
  }

  void begin_close();
  void await_commit(std::string mark);
  void finish_close();
  void create_window();
  void present();
};

// ---------------------------------------------------------------------------
// Private scheme: every asset comes from the compiled-in table.

static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  assets::AssetResponse res =
      assets::serve_asset(*impl->ctx.assets, uri ? uri : "", impl->ctx.config.security.contentSecurityPolicy, kOrigin);

  GBytes* bytes = g_bytes_new(res.body.data(), res.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(res.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(res.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, res.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // fetch() only sees the type when it is also a header.
  soup_message_headers_append(headers, "Content-Type", res.contentType.c_str());
  for (const auto& [name, value] : res.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---------------------------------------------------------------------------
// Bridge: one JSON text per call, answered with a JSON text or an error.

// Every reply travels as the reply's error text, tagged "A" for an answer
// (its JSON text) or "E" for an error: the engine carries that text as it
// is, so the host never makes a JS value of its own. Values made in a
// context of ours left dangling entries in the engine's string table, and
// after some megabytes of answers the process crashed.
static void reply_text(WebKitScriptMessageReply* reply, char tag, const std::string& text) {
  std::string tagged;
  tagged.reserve(text.size() + 1);
  tagged += tag;
  tagged += text;
  webkit_script_message_reply_return_error_message(reply, tagged.c_str());
}

// Never throws: a failure to build the answer is answered as an error.
static void answer_page(WebKitScriptMessageReply* reply, const CommandResult& result) {
  std::string error;
  try {
    if (auto* err = std::get_if<CommandError>(&result)) {
      error = valid_utf8(err->message);
    } else if (auto* bytes = std::get_if<Bytes>(&result); bytes && bytes->size() / 3 * 4 > kMaxAnswerBytes) {
      // Refused before its Base64 text is made.
      error = "the answer is too large";
    } else {
      std::string json = encode_reply(result);
      if (json.size() > kMaxAnswerBytes) {
        error = "the answer is too large";
      } else {
        reply_text(reply, 'A', json);
        return;
      }
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory while building the answer";
  } catch (const std::exception& e) {
    error = valid_utf8(e.what());
  }
  reply_text(reply, 'E', error);
}

static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  if (!jsc_value_is_string(value)) {
    reply_text(reply, 'E', "Invalid request");
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto respond = [reply, answered](CommandResult result) {
    if (answered->exchange(true)) return;
    // Always answered on the main thread: JSC values are made only there.
    post_to_main([reply, result = std::move(result)]() mutable {
      answer_page(reply, result);
      webkit_script_message_reply_unref(reply);
    });
  };
  try {
    gchar* text = jsc_value_to_string(value);
    std::string message(text ? text : "");
    g_free(text);
    const char* uri = impl->view ? webkit_web_view_get_uri(impl->view) : nullptr;
    PageInfo page{"main", "main", is_app_origin(uri ? uri : "", kOrigin), uri ? uri : ""};
    impl->dispatcher->dispatch(message, page, respond);
  } catch (const std::bad_alloc&) {
    respond(fail("out of memory: the request is too large"));
  } catch (const std::exception& e) {
    respond(fail(e.what()));
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Closing: let the page write what it has pending, then close for real.

static gboolean on_close_timeout(gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  impl->closeTimer = 0;
  impl->finish_close();
  return G_SOURCE_REMOVE;
}

static void on_before_close_done(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string mark;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    mark = text ? text : "";
    g_free(text);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  static_cast<App::Impl*>(data)->await_commit(std::move(mark));
}

void App::Impl::begin_close() {
  if (closing) return;
  closing = true;
  if (!view) {
    finish_close();
    return;
  }
  // The page saves what is pending, then writes a mark after everything else
  // and answers it: once the mark is in the database, so is the rest.
  static constexpr const char* kBeforeClose =
      "if (typeof window.__pigmoraBeforeClose === 'function') { return (await window.__pigmoraBeforeClose()) ?? ''; }\n"
      "return '';";
  closeTimer = g_timeout_add(kCloseWaitMs, on_close_timeout, this);
  webkit_web_view_call_async_javascript_function(view, kBeforeClose, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_before_close_done, this);
}

static gboolean on_commit_poll(gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  if (impl->closeReady) return G_SOURCE_REMOVE;
  impl->writesCommitted = database_holds_item(impl->storageDatabase, kCloseMarkKey, impl->closeMark);
  if (!impl->writesCommitted && g_get_monotonic_time() < impl->commitDeadline) return G_SOURCE_CONTINUE;
  impl->finish_close();
  return G_SOURCE_REMOVE;
}

void App::Impl::await_commit(std::string mark) {
  if (closeReady) return;
  if (closeTimer) g_source_remove(closeTimer);
  closeTimer = 0;
  // No database yet (a first write): nothing to poll, the fixed wait after the loop stands in.
  std::error_code ec;
  if (mark.empty() || storageDatabase.empty() || !std::filesystem::exists(storageDatabase, ec)) {
    finish_close();
    return;
  }
  // The engine commits local storage in batches; the window goes now, the
  // process once the batch with the mark has landed.
  if (window) gtk_widget_hide(window);
  closeMark = std::move(mark);
  commitDeadline = g_get_monotonic_time() + kCommitWaitUs;
  g_timeout_add(kCommitPollMs, on_commit_poll, this);
}

void App::Impl::finish_close() {
  if (closeReady) return;
  closeReady = true;
  if (window) gtk_widget_destroy(window);
}

static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  if (impl->closeReady) return FALSE;
  impl->begin_close();
  return TRUE;
}

static void on_window_destroy(GtkWidget*, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  cancel_screen_pick();
  impl->window = nullptr;
  impl->view = nullptr;
  set_main_window(nullptr);
  impl->closeReady = true;
}

static gboolean on_quit_signal(gpointer data) {
  static_cast<App::Impl*>(data)->begin_close();
  return G_SOURCE_CONTINUE;
}

static void on_view_close(WebKitWebView*, gpointer data) { static_cast<App::Impl*>(data)->begin_close(); }

// ---------------------------------------------------------------------------
// The window is first shown once the page has started to arrive. Shown at
// once, realising it and drawing its first frame, of the empty view, kept the
// main thread while the web process started and while the page's first
// request waited for an answer: about 60 ms of most starts.

namespace {

constexpr guint kShowAnywayMs = 2000;

struct PendingShow {
  GtkWidget* window;
  WebKitWebView* view;
  guint timer = 0;
};

void finish(PendingShow* pending, bool show) {
  g_signal_handlers_disconnect_by_data(pending->view, pending);
  g_signal_handlers_disconnect_by_data(pending->window, pending);
  if (pending->timer) g_source_remove(pending->timer);
  if (show) gtk_widget_show_all(pending->window);
  g_object_unref(pending->view);
  g_object_unref(pending->window);
  delete pending;
}

void show_now(PendingShow* pending) { finish(pending, true); }

// Closed before it was ever shown (a quit signal at start-up): never shown.
void forget_on_destroy(GtkWidget*, gpointer data) { finish(static_cast<PendingShow*>(data), false); }

void show_on_commit(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) show_now(static_cast<PendingShow*>(data));
}

// A page that fails or a web process that ends before committing still gets a window.
gboolean show_on_failure(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer data) {
  show_now(static_cast<PendingShow*>(data));
  return FALSE;
}

void show_on_termination(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  show_now(static_cast<PendingShow*>(data));
}

gboolean show_on_timeout(gpointer data) {
  auto* pending = static_cast<PendingShow*>(data);
  pending->timer = 0;
  show_now(pending);
  return G_SOURCE_REMOVE;
}

void show_once_committed(GtkWidget* window, WebKitWebView* view) {
  auto* pending = new PendingShow{GTK_WIDGET(g_object_ref(window)), WEBKIT_WEB_VIEW(g_object_ref(view))};
  g_signal_connect(view, "load-changed", G_CALLBACK(show_on_commit), pending);
  g_signal_connect(view, "load-failed", G_CALLBACK(show_on_failure), pending);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(show_on_termination), pending);
  g_signal_connect(window, "destroy", G_CALLBACK(forget_on_destroy), pending);
  pending->timer = g_timeout_add(kShowAnywayMs, show_on_timeout, pending);
}

}  // namespace

// ---------------------------------------------------------------------------
// The view stays on the studio: no dropped file, link or script takes it
// elsewhere. Web links the user follows open in the desktop's browser.

static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (!newWindow && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool userLink = webkit_navigation_action_is_user_gesture(action) &&
                        (newWindow || webkit_navigation_action_get_navigation_type(action) ==
                                          WEBKIT_NAVIGATION_TYPE_LINK_CLICKED);
  std::string target(uri ? uri : "");
  switch (navigation_verdict(target, kOrigin, newWindow, userLink)) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      return TRUE;
    case NavigationVerdict::OpenOutside:
      open_with_desktop(target, [target](CommandResult result) {
        if (auto* error = std::get_if<CommandError>(&result))
          g_warning("could not open %s: %s", target.c_str(), error->message.c_str());
      });
      break;
    case NavigationVerdict::Refuse:
      if (target.size() > 200) target = target.substr(0, 200) + "...";
      g_message("refused to leave the studio for %s", target.c_str());
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Automation: only when WebKitWebDriver started this process.

static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<App::Impl*>(data)->view;
}

static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "pigmora");
  const auto& v = impl->ctx.packageInfo.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), impl);
}

// ---------------------------------------------------------------------------
// Window.

static GdkPixbuf* icon_pixbuf(const config::WindowIcon& icon) {
  if (icon.width == 0 || icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) return nullptr;
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
}

void App::Impl::create_window() {
  const config::WindowConfig* main = nullptr;
  for (const auto& w : ctx.config.windows)
    if (w.create) main = &w;
  if (!main) return;
  const config::WindowConfig& wc = *main;

  window = gtk_application_window_new(gtkApp);
  GtkWindow* win = GTK_WINDOW(window);
  set_main_window(win);
  gtk_window_set_title(win, wc.title.c_str());
  gtk_window_set_default_size(win, static_cast<int>(wc.width), static_cast<int>(wc.height));
  if (wc.minWidth || wc.minHeight || wc.maxWidth || wc.maxHeight) {
    GdkGeometry geometry{};
    int hints = 0;
    if (wc.minWidth || wc.minHeight) {
      geometry.min_width = static_cast<int>(wc.minWidth.value_or(0));
      geometry.min_height = static_cast<int>(wc.minHeight.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (wc.maxWidth || wc.maxHeight) {
      geometry.max_width = static_cast<int>(wc.maxWidth.value_or(G_MAXSHORT));
      geometry.max_height = static_cast<int>(wc.maxHeight.value_or(G_MAXSHORT));
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(win, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  if (wc.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  else if (wc.x && wc.y) gtk_window_move(win, static_cast<int>(*wc.x), static_cast<int>(*wc.y));
  gtk_window_set_resizable(win, wc.resizable);
  gtk_window_set_decorated(win, wc.decorations);
  gtk_window_set_deletable(win, wc.closable);
  gtk_window_set_keep_above(win, wc.alwaysOnTop);
  gtk_window_set_keep_below(win, wc.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(win, wc.skipTaskbar);
  gtk_window_set_accept_focus(win, wc.focusable);
  if (GdkPixbuf* icon = icon_pixbuf(ctx.windowIcon)) {
    gtk_window_set_icon(win, icon);
    g_object_unref(icon);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), this);

  // Browser profile: a fixed folder, so local storage survives restarts.
  std::string dataDir = app_data_dir() + "/webview";
  std::string cacheDir = app_cache_dir() + "/webview";
  g_mkdir_with_parents(dataDir.c_str(), 0700);
  g_mkdir_with_parents(cacheDir.c_str(), 0700);
  // Before the engine opens it: a damaged database would be replaced by an
  // empty one, and the workspace with it.
  storageDatabase = local_storage_database(dataDir, std::string(config::kAppScheme), "localhost");
  const StorageCheck storage = check_local_storage(storageDatabase);
  WebKitWebsiteDataManager* dataManager = webkit_website_data_manager_new(
      "base-data-directory", dataDir.c_str(), "base-cache-directory", cacheDir.c_str(), nullptr);
  webContext = webkit_web_context_new_with_website_data_manager(dataManager);
  g_object_unref(dataManager);
  // Not the document viewer's model: it turns the memory cache off, so every
  // preloaded font and module was fetched again where the page used it, the
  // mono font only once the studio had rendered, costing another layout.
  webkit_web_context_set_cache_model(webContext, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  const std::string scheme(config::kAppScheme);
  webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  install_download_handler(webContext, kOrigin);

  if (automation) {
    webkit_web_context_set_automation_allowed(webContext, TRUE);
    g_signal_connect(webContext, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string handlerName(kMessageHandlerName);
  g_signal_connect(content, ("script-message-with-reply-received::" + handlerName).c_str(),
                   G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handlerName.c_str(), nullptr);
  BridgeStorage bridgeStorage{secrets.known, secrets.fresh, secrets.problems};
  std::string script = bridge_script(key, bridgeStorage, kOrigin);
  for (auto& s : bridgeStorage.secrets) wipe_secret(s);
  // Pages of any other origin never get the script, so never the key.
  WebKitUserScript* userScript = app_page_script(script, kOrigin);
  webkit_user_content_manager_add_script(content, userScript);
  webkit_user_script_unref(userScript);
  // The script text holds the secret; drop our copy of it.
  wipe_secret(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, kBenchInspector || wc.devtools.value_or(false));
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_javascript(settings, !wc.javascriptDisabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (wc.userAgent) webkit_settings_set_user_agent(settings, wc.userAgent->c_str());

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager", content,
                                      "settings", settings, "is-controlled-by-automation", automation, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  GdkRGBA background{0.035, 0.035, 0.043, 1.0};
  webkit_web_view_set_background_color(view, &background);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
  install_view_guards(view, ctx.config.productName);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  std::string url = wc.url.kind == config::WindowUrl::Kind::App ? scheme + "://localhost/" + wc.url.value : wc.url.value;
  keeper = std::make_unique<PageKeeper>(view, content, window, url, ctx.config.productName, kOrigin);
  if (storage.outcome == StorageCheck::Outcome::Restored) {
    keeper->add_notice({{"kind", "storage-restored"}, {"keptAt", storage.keptAt.string()}, {"copySavedAt", storage.copySavedAt}});
  } else if (storage.outcome == StorageCheck::Outcome::DamagedNoCopy) {
    keeper->add_notice({{"kind", "storage-damaged"}, {"keptAt", storage.keptAt.string()}});
  }
  webkit_web_view_load_uri(view, url.c_str());
  // GTK reloads its whole theme for this (about 15 ms): done while the web
  // process starts rather than before the load, and still before the window
  // is first shown, so its frame and dialogs never show the other variant.
  GtkSettings* gtkSettings = gtk_settings_get_default();
  if (gtkSettings && wc.theme)
    g_object_set(gtkSettings, "gtk-application-prefer-dark-theme", *wc.theme == config::Theme::Dark, nullptr);
  if (wc.visible) show_once_committed(window, view);
  if (wc.maximized) gtk_window_maximize(win);
  if (wc.fullscreen) gtk_window_fullscreen(win);
  if (wc.focus && wc.visible) gtk_widget_grab_focus(GTK_WIDGET(view));
}

void App::Impl::present() {
  if (window) gtk_window_present(GTK_WINDOW(window));
}

static void on_activate(GtkApplication*, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  if (impl->window) {
    impl->present();
    return;
  }
  impl->create_window();
  std::string error;
  if (impl->setup && !impl->setup(*impl->owner, error)) {
    impl->setupError = error.empty() ? "the setup step failed" : error;
    g_application_quit(G_APPLICATION(impl->gtkApp));
  }
}

// ---------------------------------------------------------------------------
// Single instance. The lock decides; the application's bus name only carries
// the request to show the window, with the caller's environment, so that a
// studio of another workspace on the same bus does not answer for ours.

namespace {
constexpr int kOtherWorkspace = 3;
constexpr GApplicationFlags kInstanceFlags =
    static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_SEND_ENVIRONMENT);

std::string canonical_or_same(const std::string& path) {
  std::error_code ec;
  auto c = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : c.string();
}
}  // namespace

static int on_command_line(GApplication* app, GApplicationCommandLine* line, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  if (!g_application_command_line_get_is_remote(line)) {
    g_application_activate(app);
    return 0;
  }
  std::string theirs = user_data_dir_of(g_application_command_line_getenv(line, "XDG_DATA_HOME"),
                                        g_application_command_line_getenv(line, "HOME"));
  theirs = canonical_or_same((std::filesystem::path(theirs) / impl->ctx.config.identifier).string());
  if (theirs != canonical_or_same(impl->app_data_dir())) return kOtherWorkspace;
  impl->present();
  return 0;
}

// Our bus name, unless a studio of another workspace holds it already.
static GtkApplication* primary_application(App::Impl& impl) {
  const char* id = impl.ctx.config.identifier.c_str();
  GtkApplication* app = gtk_application_new(id, kInstanceFlags);
  GError* error = nullptr;
  if (g_application_register(G_APPLICATION(app), nullptr, &error) && !g_application_get_is_remote(G_APPLICATION(app)))
    return app;
  if (error) g_error_free(error);
  g_object_unref(app);
  return gtk_application_new(id, static_cast<GApplicationFlags>(kInstanceFlags | G_APPLICATION_NON_UNIQUE));
}

static int on_local_hand_off(GApplication*, GApplicationCommandLine*, gpointer) { return kOtherWorkspace; }

static void show_message_window(const std::string& title, const std::string& detail, bool error) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Pigmora");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

// Another process holds the lock: ask it to show its window, or say plainly
// that the studio runs already. Nothing of the workspace is touched here.
static Result<std::monostate> hand_off_to_running(App::Impl& impl) {
  GtkApplication* app = gtk_application_new(impl.ctx.config.identifier.c_str(), kInstanceFlags);
  g_signal_connect(app, "command-line", G_CALLBACK(on_local_hand_off), nullptr);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_object_unref(app);
  if (status == 0) {
    std::fprintf(stderr, "Pigmora is already running; its window was brought to the front.\n");
    return {std::monostate{}};
  }
  const std::string detail = "Pigmora is already open for this user's data (" + impl.app_data_dir() +
                             "). Switch to its window; a second studio on the same workspace would overwrite "
                             "what the first one saves.";
  std::fprintf(stderr, "Pigmora is already running. %s\n", detail.c_str());
  show_message_window("Pigmora is already running", detail, false);
  return {std::monostate{}};
}

void show_startup_failure(const std::string& message) {
  show_message_window("Pigmora could not start", message, true);
}

// ---------------------------------------------------------------------------

GtkWindow* main_window() { return g_main_window; }
void set_main_window(GtkWindow* window) { g_main_window = window; }

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }
App::~App() = default;

const config::AppContext& App::context() const { return impl_->ctx; }

std::vector<std::string> App::service_order() const {
  std::vector<std::string> names;
  for (const auto& s : impl_->services) names.push_back(s->name());
  return names;
}

Result<std::monostate> App::run() {
  Impl& impl = *impl_;
  // An inspector address inherited from the environment must not open the
  // studio to other processes: only the test driver that started us may
  // attach. WebKit reads the variable itself, so it goes before the engine starts.
  impl.automation = automation_allowed(g_getenv("WEBKIT_INSPECTOR_SERVER"), parent_executable_name());
  if (!impl.automation) g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  const char* httpInspector = g_getenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  if (!kBenchInspector || httpInspector == nullptr || !is_loopback_address(httpInspector)) g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");

  // One studio per workspace: a second one would save its snapshot over the first's.
  const std::string lockPath = impl.app_data_dir() + "/instance.lock";
  if (const int error = hold_instance_lock(lockPath)) {
    if (error == EWOULDBLOCK) return hand_off_to_running(impl);
    return {"cannot lock " + lockPath + ": " + std::strerror(error)};
  }

  impl.secretSource = {true, std::filesystem::path(impl.app_data_dir()) / "storage-secret"};
  impl.secrets = load_storage_secrets(impl.secretSource);
  impl.dispatcher->add_shell_command(std::string(kKeepSecretCommand), [&impl](const nlohmann::json& args) {
    auto it = args.find("secret");
    if (it == args.end() || !it->is_string()) return fail("secret must be a string");
    std::lock_guard lock(impl.secretsMutex);
    std::string failure = keep_storage_secret(impl.secretSource, impl.secrets, it->get<std::string>());
    if (!failure.empty()) return fail(std::move(failure));
    return CommandResult{nlohmann::json(true)};
  });

  // The desktop entry names this class (StartupWMClass), so the running
  // window gets the studio's name and icon in docks and switchers.
  g_set_prgname(std::string(config::kPackageSlug).c_str());
  gdk_set_program_class(std::string(config::kProductName).c_str());
  impl.gtkApp = primary_application(impl);
  g_signal_connect(impl.gtkApp, "activate", G_CALLBACK(on_activate), &impl);
  g_signal_connect(impl.gtkApp, "command-line", G_CALLBACK(on_command_line), &impl);
  guint term = g_unix_signal_add(SIGTERM, on_quit_signal, &impl);
  guint intr = g_unix_signal_add(SIGINT, on_quit_signal, &impl);

  // Arguments are not ours to read: the loop gets none.
  int status = g_application_run(G_APPLICATION(impl.gtkApp), 0, nullptr);
  g_source_remove(term);
  g_source_remove(intr);
  if (status == 0 && impl.setupError.empty() && !impl.storageDatabase.empty()) {
    // Without the page's mark (it did not answer), give the engine's batch of
    // about 500 ms its time; then keep the database as the last good copy.
    if (!impl.writesCommitted) g_usleep(600 * 1000);
    keep_last_good_copy(impl.storageDatabase);
  }
  {
    std::lock_guard lock(impl.secretsMutex);
    for (auto& s : impl.secrets.known) wipe_secret(s);
  }
  if (!impl.setupError.empty()) return {impl.setupError};
  if (status != 0) return {std::string("the event loop ended with status ") + std::to_string(status)};
  return {std::monostate{}};
}

// ---------------------------------------------------------------------------
// Builder.

struct Builder::State {
  std::string key = make_request_key();
  std::vector<std::unique_ptr<Service>> services;
  CommandHandler handler = [](OwnCommandRequest) { return false; };
  SetupStep setup = [](App&, std::string&) { return true; };
};

Builder::Builder() : state_(std::make_unique<State>()) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

const std::string& Builder::request_key() const { return state_->key; }

Builder& Builder::register_service(std::unique_ptr<Service> service) {
  state_->services.push_back(std::move(service));
  return *this;
}
Builder& Builder::set_command_handler(CommandHandler handler) {
  state_->handler = handler;
  return *this;
}
Builder& Builder::set_setup(SetupStep step) {
  state_->setup = step;
  return *this;
}
std::vector<std::string> Builder::service_names() const {
  std::vector<std::string> names;
  for (const auto& s : state_->services) names.push_back(s->name());
  return names;
}

Result<std::unique_ptr<App>> Builder::build(config::AppContext context) && {
  auto impl = std::make_unique<App::Impl>();
  impl->ctx = std::move(context);
  impl->key = state_->key;
  impl->handler = state_->handler;
  impl->setup = state_->setup;

  if (auto folder = fixed_runtime_folder(impl->ctx.config.bundle, impl->app_data_dir()))
    g_setenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder->c_str(), TRUE);

  // Core services first, then the host's, each initialised in that order.
  impl->services = make_core_services(impl->ctx);
  for (auto& s : state_->services) impl->services.push_back(std::move(s));
  for (auto& s : impl->services) {
    auto it = impl->ctx.config.plugins.find(s->name());
    try {
      s->initialize(it != impl->ctx.config.plugins.end() ? nlohmann::json::parse(it->second.dump()) : nlohmann::json());
    } catch (const std::exception& e) {
      return {std::string("service ") + s->name() + " failed to initialise: " + e.what()};
    }
  }
  impl->dispatcher = std::make_unique<Dispatcher>(impl->ctx.capability, impl->services, impl->key, impl->handler);
  return {std::make_unique<App>(std::move(impl))};
}

}  // namespace pigmora::shell

namespace pigmora::shell {

std::optional<std::string> fixed_runtime_folder(const config::BundleConfig& bundle, const std::string& resourceDir) {
  const auto* fixed = std::get_if<config::FixedRuntime>(&bundle.webviewInstallMode);
  if (!fixed) return std::nullopt;
  return (std::filesystem::path(resourceDir) / fixed->path).string();
}

}  // namespace pigmora::shell
