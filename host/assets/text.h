// Byte-to-text helpers for request paths and pages.
#pragma once

#include <string>
#include <string_view>

#include "host/common/utf8.h"

namespace pigmora::assets {

using pigmora::utf8_lossy;

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace pigmora::assets
