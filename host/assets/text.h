// Byte-to-text helpers for request paths and pages.
#pragma once

#include <string>
#include <string_view>

namespace pigmora::assets {

// Valid UTF-8 unchanged; each maximal ill-formed subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace pigmora::assets
