// SipHash-c-d (Aumasson and Bernstein), 64- and 128-bit outputs.
#pragma once

#include <cstdint>
#include <span>

namespace pigmora::assets {

struct Hash128 {
  std::uint64_t low;   // first 8 output bytes, little-endian
  std::uint64_t high;  // last 8 output bytes, little-endian
  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// c compression rounds per message word, d finalization rounds.
std::uint64_t siphash64(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> msg);
Hash128 siphash128(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> msg);

}  // namespace pigmora::assets
