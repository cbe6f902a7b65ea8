// Access tables: which service commands the page may call, and the scopes
// (file paths, URLs) handed to the services. Built once, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pigmora::config {

// Which pages may use a grant. Every grant of this program is for the
// application's own pages (served from the embedded assets).
struct GrantOrigin {
  bool local = true;                   // the app's own origin
  std::vector<std::string> remoteUrls; // URL patterns of remote pages (none here)
};

struct CommandGrant {
  std::vector<std::string> windowPatterns;  // glob patterns over the window label
  std::vector<std::string> viewPatterns;    // glob patterns over the view label
  GrantOrigin origin;
  std::optional<std::uint32_t> scopeId;     // key into Capability::commandScopes
};

// Scope objects are service-defined JSON: the fs service reads "path",
// the http service reads "url".
struct ScopeSet {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Capability {
  std::map<std::string, std::vector<CommandGrant>> allowedCommands;  // "plugin:svc|cmd"
  std::map<std::string, std::vector<CommandGrant>> deniedCommands;
  std::map<std::uint32_t, ScopeSet> commandScopes;
  std::map<std::string, ScopeSet> globalScopes;                      // by service name
};

struct CommandLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct Permission {
  CommandLists commands;
  ScopeSet scope;
};

struct PermissionManifest {
  std::vector<std::string> defaultSet;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> permissionSets;
};

using PermissionManifests = std::map<std::string, PermissionManifest>;

// The scopes inside the capability, as data.
// File service: three folders, each with everything below it.
inline constexpr std::array<std::string_view, 6> kFileScopePaths{
    "$HOME/Documents/Pigmora", "$HOME/Documents/Pigmora/**", "$DOWNLOAD",
    "$DOWNLOAD/**",            "$HOME/Pigmora-Backups",      "$HOME/Pigmora-Backups/**"};
// HTTP service: every HTTPS address and localhost over plain HTTP.
inline constexpr std::array<std::string_view, 2> kHttpScopeUrls{"https://*", "http://localhost:*"};
// The scope number each HTTP command's second grant carries.
inline constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kHttpCommandScopes{{
    {"fetch", 1}, {"fetch_cancel", 2}, {"fetch_send", 3}, {"fetch_read_body", 4}, {"fetch_cancel_body", 5}}};

// "plugin:" + service + "|" + command.
inline std::string command_key(std::string_view service, std::string_view command) {
  return "plugin:" + std::string(service) + "|" + std::string(command);
}

Capability build_capability();
PermissionManifests build_permission_manifests();

}  // namespace pigmora::config
