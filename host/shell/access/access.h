// The access test: decides, before any service code runs, whether a page
// request may reach a service and which scope that service applies.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/config/capability.h"
#include "host/shell/service.h"

namespace pigmora::shell {

struct AccessRequest {
  std::string_view command;      // "plugin:fs|write_file" or an own command
  std::string_view windowLabel;  // label of the sending window
  std::string_view viewLabel;    // label of its browser view
  bool localOrigin = true;       // the page is served from the app's own origin
  std::string_view pageUrl;      // tested against remote grant patterns otherwise
};

// A command without the "plugin:" prefix: the own command handler answers it.
struct OwnCommand {};

struct AccessGranted {
  std::string service;  // "fs"
  std::string command;  // "write_file"
  ResolvedScope scope;
};

struct AccessRefused {
  std::string message;  // the text the page's call is rejected with
};

using AccessDecision = std::variant<OwnCommand, AccessGranted, AccessRefused>;

// The command list of the registered service of that name, or null when no
// such service is registered.
using ServiceLookup = std::function<const std::vector<std::string>*(std::string_view service)>;

AccessDecision check_access(const config::Capability& capability, const AccessRequest& request,
                            const ServiceLookup& lookup);

// Glob over labels: '*' any run of characters, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace pigmora::shell
