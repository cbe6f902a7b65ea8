// Hash-and-displace: the pieces shared by the lookup and the table generator.
#pragma once

#include <cstdint>
#include <string_view>

namespace pigmora::assets {

struct HashParts {
  std::uint32_t g;   // picks the displacement pair
  std::uint32_t f1;  // scaled by d1
  std::uint32_t f2;  // offset
};

// SipHash-1-3, 128-bit, keys (0, hashKey) over the key's bytes.
HashParts hash_parts(std::uint64_t hashKey, std::string_view key);

inline std::uint32_t displaced(const HashParts& h, std::uint32_t d1, std::uint32_t d2) {
  // Unsigned 32-bit arithmetic wraps, which is the intended modulo 2^32.
  return d2 + h.f1 * d1 + h.f2;
}

}  // namespace pigmora::assets
