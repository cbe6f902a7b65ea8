// The smallest program the app's figures are read against: GTK 3 and
// WebKitGTK 4.1 with the app's rendering settings, a secure custom scheme, a
// persistent data manager and a 215-byte page. Automation is on only when
// WebKitWebDriver started it, as in the app.
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Baseline</title></head>"
    "<body><main data-module=\"dashboard\"><h1>Baseline</h1><p>A minimal page for the benchmarks to compare."
    "</p></main></body></html>";

// Set in on_activate and handed to the driver by on_create_view. It stays null until activation
// has built the view.
static WebKitWebView* view;

// Answers each request on the scheme with the same page, whatever its path, so a request for a
// missing file cannot fail here.
static void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  // No destroy function is passed because the stream borrows kPage, which is static and outlives
  // it. strlen leaves the terminating zero out of both the stream and the declared length.
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, (gssize)strlen(kPage), NULL);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)strlen(kPage));
  webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request keeps its own references to what it still needs, so the two created here are
  // dropped.
  g_object_unref(response);
  g_object_unref(stream);
}

// Gives the driver the window's existing view instead of opening another. That view must have been
// created with "is-controlled-by-automation" set, as on_activate does.
static WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer) { return view; }

static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  // The driver matches the session's browser name against this.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "pigmora");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), NULL);
}

static void on_activate(GtkApplication* app, gpointer) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);

  char* data = g_build_filename(g_get_user_data_dir(), "pigmora-baseline", NULL);
  char* cache = g_build_filename(g_get_user_cache_dir(), "pigmora-baseline", NULL);
  // The property strings are copied during construction, so both paths can be freed straight
  // after. The list of properties has to end with NULL.
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The scheme has to be registered, and marked secure and CORS-enabled, before the view loads its
  // first address on it.
  webkit_web_context_register_uri_scheme(context, "pigmo", on_scheme_request, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "pigmo");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "pigmo");

  // Only the variable's presence counts; an empty value turns automation on too.
  gboolean automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != NULL;
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The context and the automation flag can be set only at construction, so the view is made with
  // g_object_new. It starts with a floating reference, which the window takes over in
  // gtk_container_add.
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                      "is-controlled-by-automation", automation, NULL));
  g_object_unref(settings);
  // Channels run from 0 to 1, so this is about rgb(9, 9, 11). kPage sets no background of its own,
  // so this colour stays visible behind its text.
  GdkRGBA background = {0.035, 0.035, 0.043, 1.0};
  webkit_web_view_set_background_color(view, &background);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "pigmo://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

int main(void) {
  // Non-unique, so a second launch runs as a process of its own instead of passing its activation
  // to one already running.
  GtkApplication* app = gtk_application_new("tech.quorvel.pigmora.baseline", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
  // No arguments are passed on, so the command line has no effect.
  int status = g_application_run(G_APPLICATION(app), 0, NULL);
  g_object_unref(app);
  return status;
}
