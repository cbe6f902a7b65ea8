// UTF-8 repair for texts that come from outside (paths, servers, files).
#pragma once

#include <string>
#include <string_view>

namespace pigmora {

// Valid UTF-8 unchanged; each maximal ill-formed subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace pigmora
