/*
 * Computes keyed SipHash values with a chosen number of rounds. compress mixes the key into the
 * state and absorbs the message in 8-byte words; the two public functions then finalize that state
 * and fold it into one or two 64-bit results.
 */
#include "host/assets/siphash.h"

#include <bit>

namespace pigmora::assets {

namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void rounds(int n) {
    for (int i = 0; i < n; ++i) round();
  }
  void absorb(int c, std::uint64_t m) {
    v3 ^= m;
    rounds(c);
    v0 ^= m;
  }
  std::uint64_t sum() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Assembles the word byte by byte, so alignment and host byte order do not matter; with n below 8
// the high bytes stay zero.
std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

State compress(int c, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> msg, bool wide) {
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  if (wide) s.v1 ^= 0xee;
  // A message of 15 bytes gives one whole word and a last word of 7 bytes with 0x0f on top; an
  // empty one still absorbs a last word.
  const std::size_t whole = msg.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(c, load_le(msg.data() + i, 8));
  // Last word: remaining bytes, with the length's low byte on top.
  std::uint64_t last = load_le(msg.data() + whole, msg.size() - whole) | (std::uint64_t{msg.size() & 0xff} << 56);
  s.absorb(c, last);
  return s;
}

}  // namespace

std::uint64_t siphash64(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> msg) {
  State s = compress(c, k0, k1, msg, false);
  s.v2 ^= 0xff;
  s.rounds(d);
  return s.sum();
}

Hash128 siphash128(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> msg) {
  State s = compress(c, k0, k1, msg, true);
  s.v2 ^= 0xee;
  s.rounds(d);
  Hash128 out{};
  out.low = s.sum();
  // Continues from the state behind low, so the halves cannot be computed in the other order.
  s.v1 ^= 0xdd;
  s.rounds(d);
  out.high = s.sum();
  return out;
}

}  // namespace pigmora::assets
