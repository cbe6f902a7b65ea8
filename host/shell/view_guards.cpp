/*
 * Replaces the web view's script dialogs with GTK message boxes and cuts its context menu down to
 * editing items. `install_view_guards` stores the product name on the view and connects both
 * signal handlers. A script dialog is answered in two steps: `on_script_dialog` shows the box and
 * returns at once, and `on_script_dialog_response` later passes the user's choice to the page and
 * releases what the first step allocated.
 */
#include "host/shell/view_guards.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pigmora::shell {

namespace {

constexpr const char* kProductKey = "pigmora-product-name";

// Carries one open dialog from the signal handler to the response handler, which drops the
// reference and deletes this struct.
struct OpenScriptDialog {
  WebKitScriptDialog* dialog;
  GtkWidget* entry;  // prompt() only
};

void on_script_dialog_response(GtkDialog* box, gint response, gpointer data) {
  auto* open = static_cast<OpenScriptDialog*>(data);
  // Closing the box or pressing Escape gives another response than OK, so both count as cancel.
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(open->dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open->dialog, ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, prompt() answers null, as a cancel should.
      if (ok && open->entry) webkit_script_dialog_prompt_set_text(open->dialog, gtk_entry_get_text(GTK_ENTRY(open->entry)));
      break;
    default:
      break;
  }
  // The dialog was kept past its signal, so WebKit has to be told that it is finished. The answer
  // must be set before this, and the reference dropped after it.
  webkit_script_dialog_close(open->dialog);
  webkit_script_dialog_unref(open->dialog);
  delete open;
  gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view that is not inside a window, GTK returns the topmost widget it finds, which need
  // not be a window. The box then has no parent.
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  // "%s": the page's text is shown as it stands, never read as markup.
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                                          alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s", message ? message : "");
  const char* product = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kProductKey));
  gtk_window_set_title(GTK_WINDOW(box), product ? product : "");
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  // The reference keeps the dialog alive after this handler returns, until the user answers.
  auto* open = new OpenScriptDialog{webkit_script_dialog_ref(dialog), nullptr};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(open->entry), initial ? initial : "");
    // Enter in the field triggers the default response, which was set to OK above.
    gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), open->entry);
  }
  g_signal_connect(box, "response", G_CALLBACK(on_script_dialog_response), open);
  gtk_widget_show_all(box);
  // TRUE tells WebKit that the dialog is handled, so it shows none of its own.
  return TRUE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;  // no menu at all
  // The loop walks a copy because removing an item changes the menu's own list. The copy is
  // shallow, so only its list nodes are freed afterwards.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        break;
      // Separators and submenus fall here too, as they carry none of the four actions.
      default:
        webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  // TRUE suppresses the menu, so one left without items does not open as an empty box.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

void install_view_guards(WebKitWebView* view, const std::string& productName) {
  // The view owns this copy of the name and frees it. Call this once per view, since another call
  // would connect both handlers again.
  g_object_set_data_full(G_OBJECT(view), kProductKey, g_strdup(productName.c_str()), g_free);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace pigmora::shell
