// Keeps the page alive and tells it what the host did: notices for the next
// page load (a restored workspace, a restart after a fault), a reload when
// the web process ends, and a plain message when it keeps ending.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserScript WebKitUserScript;
typedef struct _GtkWidget GtkWidget;

namespace pigmora::shell {

// A script run at document start in the top frame of the app's own pages
// (`origin`) only; pages of any other origin never get it.
WebKitUserScript* app_page_script(const std::string& source, const std::string& origin);

class PageKeeper {
 public:
  static constexpr int kMaxCrashes = 3;
  static constexpr std::chrono::seconds kCrashWindow{120};

  PageKeeper(WebKitWebView* view, WebKitUserContentManager* content, GtkWidget* window, std::string startUrl,
             std::string productName, std::string origin);
  ~PageKeeper();
  PageKeeper(const PageKeeper&) = delete;
  PageKeeper& operator=(const PageKeeper&) = delete;

  // The next page load finds `notice` in window.__pigmoraHostNotices.
  void add_notice(nlohmann::json notice);

  void on_load_started();
  void on_load_finished();
  void on_web_process_ended(bool crashed);

 private:
  void install_notices();
  void remove_notices();
  void show_stopped();

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  GtkWidget* window_;
  std::string startUrl_;
  std::string productName_;
  std::string origin_;
  nlohmann::json notices_ = nlohmann::json::array();
  WebKitUserScript* script_ = nullptr;
  std::deque<std::chrono::steady_clock::time_point> crashes_;
  bool stopped_ = false;
};

}  // namespace pigmora::shell
