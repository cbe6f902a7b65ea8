/*
 * Tests both sides of the bundle marker: reading a kind out of a slot, and writing one into an
 * executable image. The images are small strings built in memory, so no file is touched, and
 * written slots are read back through the parser to show that the two sides agree. One test reads
 * the marker of the running test program itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/config/bundle/bundle_marker.h"
#include "host/config/bundle/mark_bundle.h"

namespace pigmora::config {
namespace {

// The length is given because the tag ends in a zero byte that a plain C-string constructor would
// drop: 19 letters and hyphens, two control bytes and the zero make 22.
const std::string kTag("\x01PIGMORA-BUNDLE-KIND\x02\0", 22);

// With one marker the header fills bytes 0 to 13, the tag 14 to 35 and the empty slot 36 to 51,
// followed by "tail".
std::string image_with(int markers) {
  std::string image = "ELF-ish header";
  for (int i = 0; i < markers; ++i) image += kTag + std::string(kBundleKindCapacity, '\0') + "tail";
  return image;
}

TEST(BundleMarker, ThisExecutableCarriesNoKind) { EXPECT_EQ(bundle_kind(), std::nullopt); }

TEST(BundleMarker, ParsesTheSlot) {
  struct Case {
    std::string slot;
    std::optional<std::string> kind;
  } cases[] = {
      {std::string(kBundleKindCapacity, '\0'), std::nullopt},
      {std::string("deb") + std::string(13, '\0'), "deb"},
      {std::string("rpm2") + std::string(12, '\0'), "rpm2"},
      {std::string("DEB") + std::string(13, '\0'), std::nullopt},
      {std::string("de b") + std::string(12, '\0'), std::nullopt},
      {std::string(kBundleKindCapacity, 'x') + "more", std::string(kBundleKindCapacity, 'x')},
  };
  // A full slot has no zero byte to end the text, so all 16 characters count and the bytes after
  // them are ignored.
  for (const auto& c : cases) EXPECT_EQ(parse_bundle_kind(c.slot), c.kind) << c.slot;
}

TEST(BundleMarker, WritesTheKindIntoTheOneMarker) {
  std::string image = image_with(1);
  const std::string before = image;
  ASSERT_EQ(write_bundle_kind(image, "deb"), "");
  ASSERT_EQ(image.size(), before.size());
  const std::size_t slot = image.find(kTag) + kTag.size();
  EXPECT_EQ(parse_bundle_kind(std::string_view(image).substr(slot, kBundleKindCapacity)), "deb");
  // The bytes on both sides of the slot must stay as they were, since in a real executable a
  // shifted or changed byte would damage the program.
  EXPECT_EQ(image.substr(0, slot), before.substr(0, slot));
  EXPECT_EQ(image.substr(slot + kBundleKindCapacity), before.substr(slot + kBundleKindCapacity));
  // A second write replaces the first.
  ASSERT_EQ(write_bundle_kind(image, "appimage"), "");
  EXPECT_EQ(parse_bundle_kind(std::string_view(image).substr(slot, kBundleKindCapacity)), "appimage");
}

TEST(BundleMarker, RefusesWhatItCannotMark) {
  // A kind of exactly 16 letters is refused here although the parser would accept it, because the
  // writer keeps at least one zero after the text. The last image has only two bytes after the tag
  // where 16 are needed.
  struct Case {
    std::string image, kind, error;
  } cases[] = {
      {image_with(0), "deb", "the executable has no bundle marker"},
      {image_with(2), "deb", "the executable has more than one bundle marker"},
      {image_with(1), "", "the packaging kind must be a short lower-case word"},
      {image_with(1), "Deb", "the packaging kind must be a short lower-case word"},
      {image_with(1), std::string(kBundleKindCapacity, 'a'), "the packaging kind must be a short lower-case word"},
      {"x" + kTag + "ab", "deb", "the bundle marker is cut short"},
  };
  for (auto& c : cases) {
    std::string image = c.image;
    EXPECT_EQ(write_bundle_kind(image, c.kind), c.error) << c.kind;
    EXPECT_EQ(image, c.image) << "unchanged on refusal";
  }
}

}  // namespace
}  // namespace pigmora::config
