// Inline script elements of an HTML page, for the page's policy hashes.
#pragma once

#include <string_view>
#include <vector>

namespace pigmora::assets {

// Text of every script element without a "src" attribute, in document order,
// exactly as written between its tags. Comments and the contents of raw-text
// elements (style, title, textarea, ...) are not searched.
std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace pigmora::assets
