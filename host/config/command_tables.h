// The commands of every host service, with how many grants the capability
// gives each. The capability and the permission sets are generated from it.
#pragma once

#include <string_view>
#include <vector>

namespace pigmora::config {

struct ServiceCommand {
  std::string_view name;
  unsigned grants;  // in the capability: 0 (not allowed), 1 or 2
};

struct ServiceCommands {
  std::string_view service;   // name in command keys ("window")
  std::string_view manifest;  // name of its permission set ("core:window")
  std::vector<ServiceCommand> commands;
};

const std::vector<ServiceCommands>& service_commands();

}  // namespace pigmora::config
