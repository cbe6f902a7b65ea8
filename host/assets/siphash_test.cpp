#include "host/assets/siphash.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace pigmora::assets {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> m(n);
  for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i);
  return m;
}

// Key 00 01 .. 0f, read as two little-endian words.
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

struct Vector64 {
  std::size_t length;  // message 00 01 .. length-1
  std::uint64_t expected;
};

// Reference SipHash-2-4 vectors: the 15-byte one is the worked example of the
// SipHash paper (Appendix A); the others open the reference implementation's
// vectors.h table (entries 0 and 1, output bytes read little-endian).
TEST(SipHash, TwoFourSixtyFourMatchesReference) {
  for (const Vector64& v : std::vector<Vector64>{
           {0, 0x726fdb47dd0e0e31ULL},
           {1, 0x74f839c593dc67fdULL},
           {15, 0xa129ca6149be45e5ULL},
       }) {
    EXPECT_EQ(siphash64(2, 4, kK0, kK1, counting(v.length)), v.expected) << "length " << v.length;
  }
}

// Reference SipHash-2-4 128-bit vectors (vectors.h, entries 0 and 1).
TEST(SipHash, TwoFourOneTwentyEightMatchesReference) {
  EXPECT_EQ(siphash128(2, 4, kK0, kK1, counting(0)), (Hash128{0xe6a825ba047f81a3ULL, 0x930255c71472f66dULL}));
  EXPECT_EQ(siphash128(2, 4, kK0, kK1, counting(1)), (Hash128{0x44af996bd8c187daULL, 0x45fc229b11597634ULL}));
}

// SipHash-1-3 with the all-zero key, as CPython 3.11 computes hash(bytes) with
// PYTHONHASHSEED=0 (its string hash is SipHash-1-3); lengths straddle the
// 8-byte word boundary.
TEST(SipHash, OneThreeSixtyFourMatchesCPython) {
  for (const Vector64& v : std::vector<Vector64>{
           {1, 0x68a914128e01e473ULL},
           {2, 0x010bac45c41e3669ULL},
           {7, 0x2f098ab0c751325aULL},
           {8, 0xead411e67ebe2eeaULL},
           {9, 0x75927f9d95124362ULL},
           {15, 0xf30eb725bb91c9eaULL},
           {16, 0x8972188433a5c5b7ULL},
       }) {
    EXPECT_EQ(siphash64(1, 3, 0, 0, counting(v.length)), v.expected) << "length " << v.length;
  }
  constexpr std::string_view key = "/index.html";
  EXPECT_EQ(siphash64(1, 3, 0, 0, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())),
            0x400c586a6e2df20aULL);
}

// Key 00 .. 0f, empty message: entry 0 of the SipHash-1-3 tables published
// with Rust's test suites (core's SipHasher13, 64-bit; the siphasher crate,
// 128-bit), recalled byte by byte and read little-endian.
TEST(SipHash, OneThreeEmptyMessageMatchesPublishedTables) {
  EXPECT_EQ(siphash64(1, 3, kK0, kK1, counting(0)), 0xabac0158050fc4dcULL);
  EXPECT_EQ(siphash128(1, 3, kK0, kK1, counting(0)), (Hash128{0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL}));
}

}  // namespace
}  // namespace pigmora::assets
