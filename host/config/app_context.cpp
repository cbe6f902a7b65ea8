/*
 * Builds the application's fixed configuration in code: window, content security policy,
 * addresses, icons, plugins, package data and permissions, gathered by build_app_context into one
 * AppContext. The parsers for addresses and versions also serve that function, so a malformed
 * built-in value throws std::invalid_argument while the context is being built. Both parsers work
 * by cutting pieces off string views and hand the whole original text to the error helpers, so the
 * message shows the full input.
 */
#include "host/config/app_context.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "host/config/icon/window_icon_pixels.h"
#include "host/config/identity.h"

namespace pigmora::config {
namespace {

WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
  w.url = {WindowUrl::Kind::App, "index.html"};
  w.center = true;
  w.width = 1440;
  w.height = 900;
  w.minWidth = 1024;
  w.minHeight = 700;
  w.title = std::string(kProductName) + " \u2014 " + std::string(kCompanyName);
  w.theme = Theme::Dark;
  // The three title-bar settings act on macOS only.
  w.titleBarStyle = TitleBarStyle::Overlay;
  w.trafficLightPosition = LogicalPosition{12, 12};
  w.hiddenTitle = true;
  return w;
}

// Each row is a directive name followed by its sources; rows are joined with "; " and words with a
// space, giving "default-src 'self' ...; img-src ...". A fetch directive listed here does not
// inherit from default-src, so a source it needs must be repeated in its own row.
std::string content_security_policy() {
  const std::string scheme = std::string(kAppScheme) + ":";
  const std::vector<std::vector<std::string>> directives{
      {"default-src", "'self'", scheme, "asset:"},
      {"img-src", "'self'", "asset:", "data:", "blob:", "https:"},
      {"style-src", "'self'", "'unsafe-inline'"},
      {"font-src", "'self'", "data:"},
      {"script-src", "'self'", "'unsafe-inline'"},
      {"connect-src", "'self'", "https:", "http://localhost:*", "ipc:", scheme},
      {"frame-src", "'none'"},
      {"object-src", "'none'"},
      {"base-uri", "'self'"},
      {"form-action", "'self'"},
  };
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    for (std::size_t i = 0; i < directive.size(); ++i) {
      if (i > 0) policy += ' ';
      policy += directive[i];
    }
  }
  return policy;
}

[[noreturn]] void bad_url(std::string_view text) {
  throw std::invalid_argument("not a URL: \"" + std::string(text) + "\"");
}

[[noreturn]] void bad_version(std::string_view text) {
  throw std::invalid_argument("not a semantic version: \"" + std::string(text) + "\"");
}

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// part is the number to read, text the whole version for the message. "0" passes and "01" does
// not; a number beyond 64 bits fails in from_chars.
std::uint64_t version_number(std::string_view part, std::string_view text) {
  if (!is_digits(part) || (part.size() > 1 && part[0] == '0')) bad_version(text);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) bad_version(text);
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones of a pre-release
// may not have leading zeros.
void check_identifiers(std::string_view ids, bool numericRule, std::string_view text) {
  // start moves past each dot, so "a..b" and a dot at the end both yield an empty identifier,
  // which is refused.
  std::size_t start = 0;
  while (true) {
    auto dot = ids.find('.', start);
    auto id = ids.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](unsigned char c) {
          return std::isalnum(c) || c == '-';
        }))
      bad_version(text);
    // With the rule on, "01" is refused but "0" and "0a" pass; build data is checked with the rule
    // off, so "+001" is allowed.
    if (numericRule && is_digits(id) && id.size() > 1 && id[0] == '0') bad_version(text);
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

}  // namespace

Url parse_url(std::string_view text) {
  auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) bad_url(text);
  Url url;
  url.text = std::string(text);
  auto scheme = text.substr(0, sep);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) ||
      !std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }))
    bad_url(text);
  for (char c : scheme) url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  auto rest = text.substr(sep + 3);
  // The authority ends at the first of these, so path also carries any query and fragment.
  auto pathStart = rest.find_first_of("/?#");
  auto authority = rest.substr(0, pathStart);
  if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    auto port = authority.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The value is read as unsigned and checked against 65535 before the cast, which would
    // otherwise wrap 65536 to 0.
    if (!is_digits(port) || ec != std::errc() || end != port.data() + port.size() || value > 65535)
      bad_url(text);
    url.port = static_cast<std::uint16_t>(value);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) bad_url(text);
  url.host = std::string(authority);
  url.path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
  return url;
}

SemVer parse_semver(std::string_view text) {
  SemVer v;
  auto core = text;
  // The build part is cut off first because it may contain "-": in "1.2.3+a-b" nothing is a
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    check_identifiers(v.build, false, text);
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.preRelease = std::string(core.substr(dash + 1));
    check_identifiers(v.preRelease, true, text);
    core = core.substr(0, dash);
  }
  auto dot1 = core.find('.');
  auto dot2 = dot1 == std::string_view::npos ? dot1 : core.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) bad_version(text);
  v.major = version_number(core.substr(0, dot1), text);
  v.minor = version_number(core.substr(dot1 + 1, dot2 - dot1 - 1), text);
  v.patch = version_number(core.substr(dot2 + 1), text);
  return v;
}

std::string to_string(const SemVer& v) {
  auto text = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.preRelease.empty()) text += "-" + v.preRelease;
  if (!v.build.empty()) text += "+" + v.build;
  return text;
}

AppContext build_app_context(assets::EmbeddedAssetTable table) {
  AppContext context;
  AppConfig& config = context.config;
  config.productName = std::string(kProductName);
  config.version = std::string(kAppVersion);
  config.identifier = std::string(kIdentifier);
  config.windows = {main_window()};
  config.security.contentSecurityPolicy = content_security_policy();
  config.build.devUrl = parse_url("http://localhost:3000/");
  config.build.frontendDir = "../out";
  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"};
  config.bundle.webviewInstallMode = DownloadBootstrapper{.silent = true};
  config.plugins.emplace("updater", updater_config());

  // The table is moved into the provider, so the parameter must not be used after this.
  context.assets = std::make_unique<assets::AssetProvider>(std::move(table));

  context.packageInfo.name = std::string(kProductName);
  context.packageInfo.version = parse_semver(kAppVersion);
  context.packageInfo.authors = kCompanyName;
  context.packageInfo.description = kPackageDescription;
  context.packageInfo.slug = kPackageSlug;

  context.permissionManifests = build_permission_manifests();
  context.capability = build_capability();
  context.windowIcon = {icon::kIconSize, icon::kIconSize, icon::kWindowIconRgba};
  return context;
}

}  // namespace pigmora::config
