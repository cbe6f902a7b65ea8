// Percent decoding for request paths.
#pragma once

#include <string>
#include <string_view>

namespace pigmora::assets {

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace pigmora::assets
