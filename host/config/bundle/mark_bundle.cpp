/*
 * Finds the marker's tag in an executable image held in memory and overwrites the fixed-size slot
 * behind it with the packaging kind. All checks come before the first write, so a refused image is
 * left unchanged, and its size never changes.
 */
#include "host/config/bundle/mark_bundle.h"

#include <algorithm>

#include "host/config/bundle/bundle_marker.h"

namespace pigmora::config {

namespace {
// The tag with its terminating zero, as the executable holds it.
constexpr std::string_view kTag{"\x01PIGMORA-BUNDLE-KIND\x02\0", 22};
}  // namespace

std::string write_bundle_kind(std::string& image, std::string_view kind) {
  if (kind.empty() || kind.size() >= kBundleKindCapacity || !parse_bundle_kind(kind))
    return "the packaging kind must be a short lower-case word";
  const std::size_t at = image.find(kTag);
  if (at == std::string::npos) return "the executable has no bundle marker";
  // Starting one byte further on finds a second tag, which would leave it unclear which slot the
  // program reads.
  if (image.find(kTag, at + 1) != std::string::npos) return "the executable has more than one bundle marker";
  if (image.size() < at + kTag.size() + kBundleKindCapacity) return "the bundle marker is cut short";
  auto slot = image.begin() + static_cast<std::ptrdiff_t>(at + kTag.size());
  // Clearing the whole slot first keeps a shorter kind from leaving old letters behind: "deb" over
  // "appimage" would otherwise read as "debimage".
  std::fill(slot, slot + kBundleKindCapacity, '\0');
  std::copy(kind.begin(), kind.end(), slot);
  return {};
}

}  // namespace pigmora::config
