/*
 * Decides whether a window may run a command and, if so, with which scopes. Commands without the
 * plugin prefix return at once as the application's own. For the others a matching denial wins
 * over any grant; then the service is looked up, the scopes of the matching grants are merged, and
 * the command must be in the service's list.
 */
#include "host/shell/access/access.h"

#include "host/shell/access/wildcard.h"

#include <set>

#include "host/shell/access/url_scope.h"

namespace pigmora::shell {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

bool any_glob(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& p : patterns) {
    if (glob_match(p, label)) return true;
  }
  return false;
}

// Local requests depend on the local flag alone and remote ones on the URL patterns alone, so an
// empty pattern list refuses remote pages.
bool origin_matches(const config::GrantOrigin& origin, const AccessRequest& request) {
  if (request.localOrigin) return origin.local;
  for (const auto& pattern : origin.remoteUrls) {
    if (UrlPattern::parse(pattern).matches(request.pageUrl)) return true;
  }
  return false;
}

bool grant_matches(const config::CommandGrant& grant, const AccessRequest& request) {
  // A match on either the window or the view label is enough; two empty lists match nothing.
  const bool placed = any_glob(grant.windowPatterns, request.windowLabel) ||
                      any_glob(grant.viewPatterns, request.viewLabel);
  return placed && origin_matches(grant.origin, request);
}

// The result points into the table, which must outlive it. Keys are full command names, prefix
// included.
std::vector<const config::CommandGrant*> matching_grants(
    const std::map<std::string, std::vector<config::CommandGrant>>& table,
    const AccessRequest& request) {
  std::vector<const config::CommandGrant*> found;
  auto it = table.find(std::string(request.command));
  if (it == table.end()) return found;
  for (const auto& grant : it->second) {
    if (grant_matches(grant, request)) found.push_back(&grant);
  }
  return found;
}

void append(ResolvedScope& into, const config::ScopeSet& from) {
  into.allow.insert(into.allow.end(), from.allow.begin(), from.allow.end());
  into.deny.insert(into.deny.end(), from.deny.begin(), from.deny.end());
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  return wildcard_match(
      pattern, text, [](char c) { return c == '*'; }, [](char p, char t) { return p == '?' || p == t; });
}

AccessDecision check_access(const config::Capability& capability, const AccessRequest& request,
                            const ServiceLookup& lookup) {
  if (!request.command.starts_with(kPluginPrefix)) return OwnCommand{};

  const auto refusedByAcl = AccessRefused{"Command " + std::string(request.command) + " not allowed by ACL"};
  if (!matching_grants(capability.deniedCommands, request).empty()) return refusedByAcl;
  const auto grants = matching_grants(capability.allowedCommands, request);
  if (grants.empty()) return refusedByAcl;

  const std::string_view rest = request.command.substr(kPluginPrefix.size());
  // "plugin:fs|read" gives service "fs" and command "read". Without a bar the whole rest is the
  // service and the command stays empty.
  const auto bar = rest.find('|');
  AccessGranted granted;
  granted.service = std::string(rest.substr(0, bar));
  granted.command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));

  const std::vector<std::string>* commands = lookup ? lookup(granted.service) : nullptr;
  if (commands == nullptr) return AccessRefused{"plugin " + granted.service + " not found"};

  std::set<std::uint32_t> seen;
  for (const auto* grant : grants) {
    // Grants sharing a scope id add that scope once; a grant without an id adds none.
    if (!grant->scopeId || !seen.insert(*grant->scopeId).second) continue;
    if (auto s = capability.commandScopes.find(*grant->scopeId); s != capability.commandScopes.end()) {
      append(granted.scope, s->second);
    }
  }
  if (auto g = capability.globalScopes.find(granted.service); g != capability.globalScopes.end()) {
    append(granted.scope, g->second);
  }

  // Tested after the access lists, so a command that was not granted gets the ACL message whether
  // or not it exists.
  bool known = false;
  for (const auto& c : *commands) known = known || c == granted.command;
  if (!known) return AccessRefused{"Command " + granted.command + " not found"};
  return granted;
}

}  // namespace pigmora::shell
