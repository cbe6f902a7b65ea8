/*
 * Checks the pick rules with tables of inputs and expected results, without a display or a running
 * portal. Portal replies are written in GVariant's text form and parsed, so the reader sees the
 * same kind of value the bus would deliver. Clicks are tried on made-up monitor layouts, including
 * gaps, fractional coordinates and positions left of the origin.
 */
#include "host/shell/services/screen_pick_rules.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pigmora::shell {
namespace {

TEST(ScreenPick, HexFromChannels) {
  EXPECT_EQ(hex_from_rgb8(0, 0, 0), "#000000");
  EXPECT_EQ(hex_from_rgb8(255, 136, 10), "#ff880a");
  struct Case {
    double r, g, b;
    std::optional<std::string> hex;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The edges matter most here: 0 and 1 are accepted, values just outside are refused instead of
  // clamped, and 0.499 / 255 rounds down to 00 while 254.5 / 255 rounds up to ff.
  const Case cases[] = {
      {0, 0, 0, "#000000"},
      {1, 1, 1, "#ffffff"},
      {0.1647, 0.6157, 0.5608, "#2a9d8f"},
      {0.5, 0.5, 0.5, "#808080"},  // 127.5 rounds up
      {0.499 / 255, 254.5 / 255, 1, "#00ffff"},
      {-0.01, 0, 0, std::nullopt},
      {0, 1.0001, 0, std::nullopt},
      {0, 0, nan, std::nullopt},
      {std::numeric_limits<double>::infinity(), 0, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_from_unit_rgb(c.r, c.g, c.b), c.hex) << c.r << " " << c.g << " " << c.b;
}

TEST(ScreenPick, PortalNamesAndHandles) {
  EXPECT_EQ(x11_parent_handle(0x1a00003), "x11:1a00003");
  EXPECT_EQ(x11_parent_handle(0), "x11:0");
  // Only the leading colon is dropped, while each dot becomes an underscore, as ":1.2.3" below
  // shows.
  EXPECT_EQ(portal_request_path(":1.42", "pigmora_pick_1"), "/org/freedesktop/portal/desktop/request/1_42/pigmora_pick_1");
  EXPECT_EQ(portal_request_path(":1.2.3", "t"), "/org/freedesktop/portal/desktop/request/1_2_3/t");
}

struct Reply {
  const char* text;  // GVariant text form
  PortalPick::Kind kind;
  const char* hexOrError;
};

TEST(ScreenPick, PortalResponses) {
  using K = PortalPick::Kind;
  // An empty dictionary needs the "@a{sv}" prefix because its type cannot be inferred. A bare 0
  // parses as a signed integer, so that row has the wrong type and counts as malformed. The row
  // with code 1 and a color shows that the code decides before the results are looked at.
  const Reply cases[] = {
      {"(uint32 0, {'color': <(0.1647, 0.6157, 0.5608)>})", K::Picked, "#2a9d8f"},
      {"(uint32 0, {'other': <1>, 'color': <(1.0, 0.0, 0.0)>})", K::Picked, "#ff0000"},
      {"(uint32 1, @a{sv} {})", K::Cancelled, ""},
      {"(uint32 1, {'color': <(1.0, 0.0, 0.0)>})", K::Cancelled, ""},
      {"(uint32 2, @a{sv} {})", K::Failed, "the desktop portal ended the pick"},
      {"(uint32 0, @a{sv} {})", K::Failed, "the desktop portal answered without a color"},
      {"(uint32 0, {'color': <'#ff0000'>})", K::Failed, "the desktop portal answered without a color"},
      {"(uint32 0, {'color': <(1.0, 0.0)>})", K::Failed, "the desktop portal answered without a color"},
      {"(uint32 0, {'color': <(1.5, 0.0, 0.0)>})", K::Failed, "the desktop portal answered a color out of range"},
      {"(0, @a{sv} {})", K::Failed, "the desktop portal sent a malformed answer"},
      {"('x',)", K::Failed, "the desktop portal sent a malformed answer"},
  };
  for (const auto& c : cases) {
    GError* error = nullptr;
    GVariant* v = g_variant_parse(nullptr, c.text, nullptr, nullptr, &error);
    ASSERT_NE(v, nullptr) << c.text << ": " << (error ? error->message : "");
    g_variant_ref_sink(v);
    PortalPick pick = read_pick_color_response(v);
    g_variant_unref(v);
    EXPECT_EQ(pick.kind, c.kind) << c.text;
    // A pick is compared by its hex text and the other kinds by their error, which has to stay
    // empty for a cancel.
    EXPECT_EQ(c.kind == K::Picked ? pick.hex : pick.error, std::string(c.kind == K::Cancelled ? "" : c.hexOrError))
        << c.text;
  }
  EXPECT_EQ(read_pick_color_response(nullptr).kind, K::Failed);
}

TEST(ScreenPick, RootPixelOnMonitorsAndScales) {
  // Two monitors side by side of different heights, the second one higher up.
  const std::vector<MonitorArea> two{{0, 100, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    double x, y;
    int scale;
    std::optional<RootPixel> at;
  };
  // At scale 3, x = 5.34 is device pixel 16, which is cell 5 and offset 1; y = 100.67 is device
  // pixel 302, cell 100 and offset 2. The -0.5 row must miss, since truncating it to 0 would land
  // on the first monitor.
  const Case cases[] = {
      {10, 200, 1, RootPixel{10, 200, 0, 0}},
      {10.9, 200.2, 1, RootPixel{10, 200, 0, 0}},
      {1919, 1179, 1, RootPixel{1919, 1179, 0, 0}},
      {1920, 0, 1, RootPixel{1920, 0, 0, 0}},  // the second monitor's corner
      {3199, 1023, 1, RootPixel{3199, 1023, 0, 0}},
      {10, 50, 1, std::nullopt},       // above the first monitor, left of the second
      {2000, 1100, 1, std::nullopt},   // below the second
      {3200, 10, 1, std::nullopt},     // right of everything
      {-1, 200, 1, std::nullopt},
      {-0.5, 200, 1, std::nullopt},
      // Scale 2: one logical pixel holds four device pixels.
      {10, 200, 2, RootPixel{10, 200, 0, 0}},
      {10.5, 200, 2, RootPixel{10, 200, 1, 0}},
      {10.5, 200.75, 2, RootPixel{10, 200, 1, 1}},
      {1920.25, 0.5, 2, RootPixel{1920, 0, 0, 1}},
      // Scale 3.
      {5.34, 100.67, 3, RootPixel{5, 100, 1, 2}},
      {10, 200, 0, std::nullopt},
      {std::nan(""), 200, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    auto at = locate_root_pixel(c.x, c.y, c.scale, two);
    // Asserted before the fields are read, so a result on one side only stops the test instead of
    // reading an empty optional.
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.x << "," << c.y << " x" << c.scale;
    if (!at) continue;
    EXPECT_EQ((std::array{at->cellX, at->cellY, at->subX, at->subY}),
              (std::array{c.at->cellX, c.at->cellY, c.at->subX, c.at->subY}))
        << c.x << "," << c.y << " x" << c.scale;
  }
  // A monitor left of and above the origin.
  const std::vector<MonitorArea> negative{{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}};
  // Doubled and floored, the point is device pixel -1, -201. Rounding toward zero would give cell
  // 0, -100 and negative offsets.
  auto left = locate_root_pixel(-0.5, -100.5, 2, negative);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ((std::array{left->cellX, left->cellY, left->subX, left->subY}), (std::array{-1, -101, 1, 1}));
  // With no monitors, no point can be picked.
  EXPECT_FALSE(locate_root_pixel(10, 10, 1, {}).has_value());
}

}  // namespace
}  // namespace pigmora::shell
