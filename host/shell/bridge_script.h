// The page-side half of the bridge, installed at document start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pigmora::shell {

inline constexpr std::string_view kMessageHandlerName = "pigmoraIpc";

// The key stays in the closure: page scripts can call the bridge but cannot
// read the key, so a message posted around it is refused by the host.
// The storage secrets go to the page as they are; only a page of `origin`
// sees any of it.
struct BridgeStorage {
  std::vector<std::string> secrets;
  bool fresh = false;
  std::vector<std::string> problems;
};
std::string bridge_script(std::string_view requestKey, const BridgeStorage& storage, std::string_view origin);

// The page names the secret that opened its workspace through this command;
// the shell answers it itself.
inline constexpr std::string_view kKeepSecretCommand = "pigmora:keep_storage_secret";

}  // namespace pigmora::shell
