/*
 * Tests the layout generator and the lookup against each other. Keys go through
 * build_perfect_hash, the entries are arranged in the returned slot order, and PerfectHashMap must
 * then find each key and reject others. A separate test recomputes the slot formula by hand, so an
 * error shared by both sides would still show.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/assets/asset_table.h"
#include "host/assets/embed.h"
#include "host/assets/perfect_hash.h"
#include "host/assets/siphash.h"

namespace pigmora::assets {
namespace {

struct Entry {
  std::string_view key;
};

// Distinct factors keep the keys distinct, which the generator requires. The first key ends in
// "/0.js", and the near misses below are built from it.
std::vector<std::string> make_keys(std::size_t n) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back("/_next/static/chunks/" + std::to_string(i * 7919) + ".js");
  return keys;
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndUnknownKeysNone) {
  std::mt19937_64 rng(42);
  // Sizes around the group size of five: 4 and 5 keys need one displacement pair, 6 keys need two,
  // and 0 keys need none.
  for (std::size_t n : {0u, 1u, 4u, 5u, 6u, 54u, 400u}) {
    SCOPED_TRACE("keys " + std::to_string(n));
    const auto keys = make_keys(n);
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const auto layout = embed::build_perfect_hash(views, rng);
    EXPECT_EQ(layout.displacements.size(), (n + 4) / 5);
    ASSERT_EQ(layout.order.size(), n);
    // A set of n indices out of n slots shows that no key was placed twice.
    EXPECT_EQ(std::set<std::size_t>(layout.order.begin(), layout.order.end()).size(), n);

    std::vector<Entry> entries;
    for (std::size_t i : layout.order) entries.push_back({views[i]});
    PerfectHashMap<Entry> map{layout.hashKey, layout.displacements, entries};
    for (const auto& key : keys) {
      const Entry* found = map.find(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(found->key, key);
    }
    // The last two differ from a real key by one character at the end, so a lookup that trusted
    // the slot or compared only a prefix would fail here.
    for (std::string_view miss : {"", "/", "/index.html", "/_next/static/chunks/0.j", "/_next/static/chunks/0.js/"})
      EXPECT_EQ(map.find(miss), nullptr) << miss;
  }
}

TEST(PerfectHash, SlotFollowsTheDisplacementFormula) {
  const std::uint64_t key = 0x1234567890abcdefULL;
  // The second pair is close to 2^32, so the 32-bit arithmetic wraps and the test covers that
  // case.
  const std::vector<Displacement> pairs = {{3, 5}, {0xffffffffu, 0xfffffff0u}};
  for (std::string_view k : {"/index.html", "/404.html", "/logo.svg"}) {
    const HashParts h = hash_parts(key, k);
    const Hash128 full = siphash128(1, 3, 0, key, std::span(reinterpret_cast<const std::uint8_t*>(k.data()), k.size()));
    EXPECT_EQ(h.g, full.low >> 32);
    EXPECT_EQ(h.f1, full.low & 0xffffffffu);
    EXPECT_EQ(h.f2, full.high & 0xffffffffu);
    const Displacement d = pairs[h.g % pairs.size()];
    // The sum fits in 64 bits even when each part is 2^32 - 1: the product plus the two addends is
    // then exactly 2^64 - 1. The reduction to 32 bits is therefore exact.
    const std::uint64_t wide = (std::uint64_t{d.d2} + std::uint64_t{h.f1} * d.d1 + h.f2) % (std::uint64_t{1} << 32);
    EXPECT_EQ(perfect_hash_slot(key, pairs, 7, k), wide % 7) << k;
  }
  EXPECT_EQ(perfect_hash_slot(key, {}, 0, "/index.html"), std::nullopt);
}

TEST(PerfectHash, RejectsDuplicateKeys) {
  std::mt19937_64 rng(1);
  // Equal keys hash alike under any hash key, so no displacement could separate them and the
  // generator has to refuse.
  EXPECT_THROW(embed::build_perfect_hash({"/a", "/b", "/a"}, rng), std::invalid_argument);
}

TEST(PerfectHash, DefaultMapFindsNothing) {
  EXPECT_EQ(PerfectHashMap<Entry>{}.find("/index.html"), nullptr);
}

}  // namespace
}  // namespace pigmora::assets
