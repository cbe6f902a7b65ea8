// What the shell-open service may hand to the system's default handler.
#pragma once

#include <string_view>

namespace pigmora::shell {

// Mail, telephone and web links; never file paths or other schemes.
bool may_open(std::string_view target);

}  // namespace pigmora::shell
