/*
 * Holds one fixed table of host services and their commands, each command tagged with a grant
 * count, and hands it out by reference. The permission code walks this table to make an allow and
 * a deny permission per command, and reads the counts to choose the default sets of three core
 * services. Rows are written as groups sharing a count, which a helper flattens into the plain
 * command lists that callers see. An edit to a row flows into the generated manifests, and the
 * expected counts in the permission tests have to follow it.
 */
#include "host/config/command_tables.h"

#include <initializer_list>

namespace pigmora::config {
namespace {

// Flattens the groups into one list, giving each name the count of its group. Written order is
// kept, so {1: open, save} followed by {0: ask, confirm, message} becomes open 1, save 1, ask 0,
// confirm 0, message 0. Nothing checks for a name written twice; it would come out as two entries.
std::vector<ServiceCommand> commands(
    std::initializer_list<std::pair<unsigned, std::initializer_list<std::string_view>>> groups) {
  std::vector<ServiceCommand> out;
  // The names are views of string literals, which last for the whole program, so copying the view
  // is enough even though the initializer lists die with the calling expression. A name built at
  // run time would dangle here.
  for (const auto& [grants, names] : groups)
    for (auto name : names) out.push_back({name, grants});
  return out;
}

}  // namespace

// The reference stays valid until static destruction at program exit, so callers may keep it
// during normal running.
const std::vector<ServiceCommands>& service_commands() {
  // A function-local static is initialised once, even if several threads make the first call.
  // Moving a command between group 0 and a higher group changes the default set of core:app,
  // core:webview and core:window only: dialog, fs and shell have theirs spelled out in the
  // permission code, and the remaining services ignore the count. The manifest text is compared
  // literally there, so a renamed manifest falls into the general case. Commands named by the
  // extra file permissions must stay in the fs row.
  static const std::vector<ServiceCommands> table{
      {"app", "core:app",
       commands({{2, {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                      "shell_version", "supports_multiple_windows", "version"}},
                 {0, {"default_window_icon", "hide", "list_data_stores", "quit", "remove_data_store",
                      "set_theme", "show"}}})},
      {"dialog", "dialog",
       commands({{1, {"open", "save"}}, {0, {"ask", "confirm", "message"}}})},
      {"event", "core:event", commands({{2, {"emit", "emit_to", "listen", "unlisten"}}})},
      {"fs", "fs",
       commands({{1, {"exists", "mkdir", "open", "read_file", "read_text_file", "write", "write_file",
                      "write_text_file"}},
                 {0, {"copy_file", "create", "fstat", "fsync", "ftruncate", "lstat", "read",
                      "read_dir", "read_link", "read_text_file_lines", "read_text_file_lines_next",
                      "remove", "rename", "seek", "size", "stat", "truncate", "unwatch", "watch"}}})},
      {"http", "http",
       commands({{2, {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}}})},
      {"image", "core:image", commands({{1, {"from_bytes", "from_path", "new", "rgba", "size"}}})},
      {"menu", "core:menu",
       commands({{1, {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
                      "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
                      "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
                      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                      "set_text", "text"}}})},
      {"os", "os",
       commands({{2, {"arch", "locale", "os_type", "platform", "version"}},
                 {1, {"exe_extension", "family", "hostname"}}})},
      {"path", "core:path",
       commands({{1, {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                      "resolve_directory"}}})},
      {"resources", "core:resources", commands({{2, {"close"}}})},
      {"screen", "screen", commands({{1, {"pick_color"}}})},
      {"shell", "shell", commands({{1, {"open"}}, {0, {"execute", "kill", "spawn", "stdin_write"}}})},
      {"tray", "core:tray",
       commands({{1, {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}}})},
      {"updater", "updater", commands({{2, {"check", "download", "download_and_install", "install"}}})},
      {"webview", "core:webview",
       commands({{2, {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
                 {0, {"clear_all_browsing_data", "create_webview", "create_webview_window", "print",
                      "reparent", "set_webview_auto_resize", "set_webview_background_color",
                      "set_webview_focus", "set_webview_position", "set_webview_size",
                      "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}}})},
      {"window", "core:window",
       commands({{2, {"activity_name", "available_monitors", "current_monitor", "cursor_position",
                      "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                      "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                      "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                      "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                      "outer_position", "outer_size", "primary_monitor", "scale_factor",
                      "scene_identifier", "theme", "title"}},
                 {0, {"center", "close", "create", "destroy", "hide", "maximize", "minimize",
                      "request_user_attention", "set_always_on_bottom", "set_always_on_top",
                      "set_background_color", "set_badge_count", "set_badge_label", "set_closable",
                      "set_content_protected", "set_cursor_grab", "set_cursor_icon",
                      "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects",
                      "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon",
                      "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
                      "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
                      "set_resizable", "set_shadow", "set_size", "set_size_constraints",
                      "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
                      "set_traffic_light_position", "set_visible_on_all_workspaces", "show",
                      "start_dragging", "start_resize_dragging", "toggle_maximize", "unmaximize",
                      "unminimize"}}})},
  };
  return table;
}

}  // namespace pigmora::config
