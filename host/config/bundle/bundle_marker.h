// The packaging kind ("deb", ...) that the packaging step writes into the
// executable it puts into a package. A build straight from the tree carries
// none, so the bundle-type query answers null there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pigmora::config {

// Room for the kind after the tag, zero-padded.
inline constexpr std::size_t kBundleKindCapacity = 16;

// The kind written into this executable, if any.
std::optional<std::string> bundle_kind();

// What a slot of kBundleKindCapacity bytes holds: the text up to the first
// zero byte, or nothing when it is empty or not a plain lower-case word.
std::optional<std::string> parse_bundle_kind(std::string_view slot);

}  // namespace pigmora::config
