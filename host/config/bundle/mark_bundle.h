// The packaging step's side of the bundle marker: writes a kind into the
// marker of an executable image. Kept out of the executable itself, so the
// tag's bytes appear there only once.
#pragma once

#include <string>
#include <string_view>

namespace pigmora::config {

// Writes `kind` into the one marker of `image`. Returns an error text, or an
// empty one on success. Refuses an image with no marker or with two.
std::string write_bundle_kind(std::string& image, std::string_view kind);

}  // namespace pigmora::config
