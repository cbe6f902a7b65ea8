#include "src/lib/own_commands.h"

#include "host/config/identity.h"

namespace pigmora {

bool app_command_handler(shell::OwnCommandRequest request) {
  // Exact bytes: no case folding, no trimming; arguments are never read.
  std::string_view answer;
  if (request.cmd == "publisher") answer = config::kPublisher;
  else if (request.cmd == "app_build_id") answer = config::kAppBuildId;
  else if (request.cmd == "app_version") answer = config::kAppVersion;
  else return false;
  request.resolve(nlohmann::json(std::string(answer)));
  return true;
}

}  // namespace pigmora
