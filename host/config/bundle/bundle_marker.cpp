#include "host/config/bundle/bundle_marker.h"

#include <algorithm>

namespace pigmora::config {

namespace {
// The tag's bytes appear once in the executable, here; the packaging tool
// finds them and writes the kind into the zero bytes that follow. Read
// through volatile so the compiler cannot fold the empty slot into the code.
constexpr std::size_t kTagSize = 22;
extern "C" __attribute__((used)) volatile const char pigmora_bundle_marker[kTagSize + kBundleKindCapacity] =
    "\x01PIGMORA-BUNDLE-KIND\x02";
}  // namespace

std::optional<std::string> parse_bundle_kind(std::string_view slot) {
  slot = slot.substr(0, std::min(slot.size(), kBundleKindCapacity));
  std::string kind(slot.substr(0, slot.find('\0')));
  if (kind.empty()) return std::nullopt;
  bool plain = std::all_of(kind.begin(), kind.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  if (!plain) return std::nullopt;
  return kind;
}

std::optional<std::string> bundle_kind() {
  char slot[kBundleKindCapacity];
  for (std::size_t i = 0; i < kBundleKindCapacity; ++i) slot[i] = pigmora_bundle_marker[kTagSize + i];
  return parse_bundle_kind(std::string_view(slot, kBundleKindCapacity));
}

}  // namespace pigmora::config
