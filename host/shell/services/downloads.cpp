/*
 * Sends WebKit downloads into the user's Downloads folder under a cleaned, unused name and then
 * tells the app's page the outcome. After install_download_handler, a starting download gets three
 * handlers: one picks the target, one records a failure, and the last turns both into a script
 * event for the page. The handlers pass their results on as strings attached to the download
 * object, so downloads running side by side do not mix.
 */
#include "host/shell/services/downloads.h"

#include <webkit2/webkit2.h>

#include <system_error>

#include <nlohmann/json.hpp>

#include "host/shell/dispatch.h"

namespace pigmora::shell {

std::string safe_download_name(std::string_view suggested) {
  std::string name(suggested);
  // Both kinds of separator count: "../../etc/passwd" becomes "passwd" and "x\a.txt" becomes
  // "a.txt".
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  std::string clean;
  for (char c : name) {
    // Where char is signed, bytes of 0x80 and up would be negative and fall under the
    // control-character test below; as unsigned they pass it and are kept.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) continue;
    clean.push_back(c);
  }
  // Strip leading dots and blanks so nothing becomes hidden or names "..".
  std::size_t start = clean.find_first_not_of(". ");
  clean = start == std::string::npos ? std::string() : clean.substr(start);
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
  // Counted in bytes. The spare room keeps a suffix such as " (12)" within the 255-byte name limit
  // common on Linux file systems.
  if (clean.size() > 200) clean = clean.substr(0, 200);
  return clean.empty() ? "download" : clean;
}

std::filesystem::path unique_download_path(const std::filesystem::path& dir, std::string_view suggested) {
  std::string name = safe_download_name(suggested);
  std::filesystem::path candidate = dir / name;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as a taken name too.
  if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
  std::string stem = name, ext;
  // The split is at the last dot: "a.tar.gz" becomes "a.tar (1).gz".
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
  for (int n = 1;; ++n) {
    candidate = dir / (stem + " (" + std::to_string(n) + ")" + ext);
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
  }
}

std::filesystem::path downloads_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::string download_outcome_script(std::string_view url, std::string_view path, std::string_view error) {
  nlohmann::json detail = {{"url", url}, {"path", path}, {"error", nullptr}};
  if (!error.empty()) detail["error"] = error;
  // Names need not be UTF-8; what cannot be shown is replaced, never refused.
  const auto text = detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // The dumped JSON is pure ASCII with quotes and backslashes escaped, so it can stand in the
  // script as an object literal.
  return std::string("window.dispatchEvent(new CustomEvent(\"") + std::string(kDownloadOutcomeEvent) +
         "\", { detail: " + text + " }));";
}

namespace {

constexpr const char* kTargetKey = "pigmora-download-target";
// Only the app's own page hears where files landed.
std::string appOrigin;
constexpr const char* kErrorKey = "pigmora-download-error";

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  std::filesystem::path dir = downloads_folder();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path target = unique_download_path(dir, suggested ? suggested : "");
  // If the name gets taken between the check and the write, the download fails instead of
  // replacing that file.
  webkit_download_set_allow_overwrite(download, FALSE);
  gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri ? uri : target.c_str());
  g_free(uri);
  // Kept on the download for on_download_finished, as target ends with this call; g_free runs when
  // the object goes away or the key is set again.
  g_object_set_data_full(G_OBJECT(download), kTargetKey, g_strdup(target.c_str()), g_free);
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  const char* text = error ? error->message : "unknown error";
  g_warning("download failed: %s", text);
  g_object_set_data_full(G_OBJECT(download), kErrorKey, g_strdup(text), g_free);
}

// Tells the page where its download landed ("name (1)" when the name was
// taken), so it can name the real path; "finished" follows "failed" too.
void on_download_finished(WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  // The view may be gone by now, and then there is no page to tell.
  if (!view || !request) return;
  const char* page = webkit_web_view_get_uri(view);
  if (!is_app_origin(page ? page : "", appOrigin)) return;
  const char* url = webkit_uri_request_get_uri(request);
  const auto* target = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kTargetKey));
  const auto* error = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kErrorKey));
  // A recorded error comes first. Without one, a missing target still reads as a failure, since no
  // destination was ever decided.
  const auto script = download_outcome_script(url ? url : "", target ? target : "",
                                              error ? error : (target ? "" : "no destination"));
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

}  // namespace

void install_download_handler(WebKitWebContext* context, std::string_view origin) {
  // Set before the signal is connected, as on_download_finished compares the page against it.
  appOrigin = origin;
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace pigmora::shell
