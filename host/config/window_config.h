// One window's settings, and the reader of their JSON form. Numbers are
// logical pixels.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace pigmora::config {

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// A page of the application's own assets, or an address elsewhere.
struct WindowUrl {
  enum class Kind { App, External };
  Kind kind = Kind::App;
  std::string value = "index.html";
  bool operator==(const WindowUrl&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// Keep the window inside the monitor: either on or off, or with a margin.
using PreventOverflow = std::variant<bool, LogicalSize>;

struct RgbaColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const RgbaColor&) const = default;
};

using DataStoreIdentifier = std::array<std::uint8_t, 16>;

inline constexpr std::string_view kDefaultWindowLabel = "main";
inline constexpr std::string_view kDefaultWindowTitle = "Untitled";

struct WindowConfig {
  std::string label{kDefaultWindowLabel};
  bool create = true;
  WindowUrl url;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<PreventOverflow> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title{kDefaultWindowTitle};
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<Theme> theme;  // none: follow the system
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
  std::optional<LogicalPosition> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<nlohmann::json> windowEffects;  // platform-specific object
  bool incognito = false;
  std::optional<std::string> parent;  // label of another window
  std::optional<std::string> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<RgbaColor> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::filesystem::path> dataDirectory;
  std::optional<DataStoreIdentifier> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
  std::optional<std::string> activityName;
  std::optional<std::string> createdByActivityName;
  std::optional<std::string> requestedBySceneIdentifier;
  bool generalAutofillEnabled = true;

  bool operator==(const WindowConfig&) const = default;
};

// Reads the JSON form: camelCase keys or their kebab-case aliases; a missing
// key (or null for an optional one) takes its default; unknown keys are
// ignored. Throws std::invalid_argument naming the key on a wrong JSON type,
// or when a key is given under both spellings.
WindowConfig window_config_from_json(const nlohmann::json& json);

// The JSON form with camelCase keys; empty optional values are left out.
nlohmann::json to_json(const WindowConfig& config);

Theme theme_from_text(std::string_view text);
TitleBarStyle title_bar_style_from_text(std::string_view text);

}  // namespace pigmora::config
