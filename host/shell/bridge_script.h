// The page-side half of the bridge, installed at document start.
#pragma once

#include <string>
#include <string_view>

namespace pigmora::shell {

inline constexpr std::string_view kMessageHandlerName = "pigmoraIpc";

// The key stays in the closure: page scripts can call the bridge but cannot
// read the key, so a message posted around it is refused by the host.
std::string bridge_script(std::string_view requestKey, std::string_view storageSecret);

}  // namespace pigmora::shell
