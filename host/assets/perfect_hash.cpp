/*
 * Turns a key into its candidate slot: a keyed hash gives three 32-bit parts, the first picks a
 * displacement pair, and the pair shifts the other two to a slot.
 */
#include "host/assets/perfect_hash.h"

#include "host/assets/asset_table.h"
#include "host/assets/siphash.h"

namespace pigmora::assets {

HashParts hash_parts(std::uint64_t hashKey, std::string_view key) {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  Hash128 h = siphash128(1, 3, 0, hashKey, bytes);
  return {static_cast<std::uint32_t>(h.low >> 32), static_cast<std::uint32_t>(h.low),
          static_cast<std::uint32_t>(h.high)};
}

std::optional<std::size_t> perfect_hash_slot(std::uint64_t hashKey, std::span<const Displacement> displacements,
                                             std::size_t entryCount, std::string_view key) {
  // Guards both modulo operations against zero. Unknown keys get a slot too, so callers must
  // compare the stored key.
  if (displacements.empty() || entryCount == 0) return std::nullopt;
  HashParts h = hash_parts(hashKey, key);
  const Displacement& d = displacements[h.g % displacements.size()];
  return displaced(h, d.d1, d.d2) % entryCount;
}

}  // namespace pigmora::assets
