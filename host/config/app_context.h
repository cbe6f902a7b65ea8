// Everything the shell needs to know about this application, compiled in and
// assembled once at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/assets/asset_table.h"
#include "host/config/capability.h"
#include "host/config/updater.h"
#include "host/config/window_config.h"

namespace pigmora::config {

// The shell's private scheme. Its length is part of the policy's length.
inline constexpr std::string_view kAppScheme = "pigmo";

struct SecurityConfig {
  std::string contentSecurityPolicy;
};

// An absolute URL with an authority: scheme://host[:port][path].
struct Url {
  std::string text;
  std::string scheme;  // lower case
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // "/" when the URL gives none
  bool operator==(const Url&) const = default;
};

// Throws std::invalid_argument when the text is not such a URL.
Url parse_url(std::string_view text);

// Only read when the executable is built or run in development.
struct BuildConfig {
  Url devUrl;
  std::filesystem::path frontendDir;
};

// How the installer provides the WebView2 runtime.
struct DownloadBootstrapper {
  bool silent = true;
};
struct EmbedBootstrapper {
  bool silent = true;
};
struct OfflineInstaller {
  bool silent = true;
};
struct FixedRuntime {
  std::filesystem::path path;  // relative to the application's resource folder
};
struct SkipInstall {};
using WebviewInstallMode =
    std::variant<DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, SkipInstall>;

inline bool is_fixed_runtime(const WebviewInstallMode& mode) {
  return std::holds_alternative<FixedRuntime>(mode);
}

struct BundleConfig {
  std::vector<std::string> icon;
  WebviewInstallMode webviewInstallMode;
};

struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, UpdaterConfig> plugins;  // by host-service name
};

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string preRelease;  // without the "-"
  std::string build;       // without the "+"
  bool operator==(const SemVer&) const = default;
};

// Semantic Versioning 2.0.0; throws std::invalid_argument on other texts.
SemVer parse_semver(std::string_view text);
std::string to_string(const SemVer& version);

struct PackageInfo {
  std::string name;
  SemVer version;
  // Read-only data of the executable.
  std::string_view authors;
  std::string_view description;
  std::string_view slug;
};

// Straight (not premultiplied) RGBA, top row first.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  AppConfig config;
  std::unique_ptr<assets::AssetProvider> assets;
  PackageInfo packageInfo;
  PermissionManifests permissionManifests;
  Capability capability;
  WindowIcon windowIcon;

  AppContext() = default;
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;
  AppContext(AppContext&&) noexcept = default;
  AppContext& operator=(AppContext&&) noexcept = default;
  ~AppContext() = default;
};

// Always the same values; throws only if a compiled-in text fails to parse.
AppContext build_app_context(assets::EmbeddedAssetTable table);

}  // namespace pigmora::config
