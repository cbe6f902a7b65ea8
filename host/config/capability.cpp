/*
 * Turns the constant command and scope tables into the lookup maps of a Capability. Commands are
 * stored under their full key with one grant per counted entry, the HTTP scope is copied under
 * each of its scope numbers, and the file paths become the global scope of the fs service.
 */
#include "host/config/capability.h"

#include "host/config/command_tables.h"

namespace pigmora::config {

Capability build_capability() {
  Capability capability;
  const CommandGrant mainWindow{{"main"}, {}, GrantOrigin{}, std::nullopt};

  ScopeSet httpScope;
  for (auto url : kHttpScopeUrls) httpScope.allow.push_back({{"url", std::string(url)}});
  for (const auto& [command, scopeId] : kHttpCommandScopes)
    capability.commandScopes.emplace(scopeId, httpScope);

  for (const auto& service : service_commands()) {
    for (const auto& command : service.commands) {
      // A command with a count of zero gets no entry at all, rather than an empty list.
      if (command.grants == 0) continue;
      std::vector<CommandGrant> grants(command.grants, mainWindow);
      if (service.service == "http") {
        // With two equal grants, back() is the second, so the first stays without a scope number.
        for (const auto& [name, scopeId] : kHttpCommandScopes)
          if (name == command.name) grants.back().scopeId = scopeId;
      }
      capability.allowedCommands.emplace(command_key(service.service, command.name), std::move(grants));
    }
  }

  ScopeSet& files = capability.globalScopes["fs"];
  for (auto path : kFileScopePaths) files.allow.push_back({{"path", std::string(path)}});
  return capability;
}

}  // namespace pigmora::config
