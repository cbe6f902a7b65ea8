/*
 * Checks the assembled application context against literal expectations, and the URL and version
 * parsers against tables of good and bad texts. The context tests read one shared instance that is
 * built on first use from an empty asset table, so they can run in any order but must not change
 * it. The parser tests need no context. Since the expected values are written out here, a
 * deliberate change to a compiled-in setting has to be made in both places.
 */
#include "host/config/app_context.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "host/config/identity.h"

namespace pigmora::config {
namespace {

using nlohmann::json;

// The context owns its asset provider through a unique_ptr and deletes its copy operations, so it
// can only be handed on by moving.
static_assert(!std::is_copy_constructible_v<AppContext>);
static_assert(std::is_nothrow_move_constructible_v<AppContext>);

// The function-local static is built on the first call and lives until the program ends, so
// references the tests take into it stay valid. If the build throws, the calling test fails and
// the next call tries again.
const AppContext& context() {
  static const AppContext c = build_app_context(assets::EmbeddedAssetTable{});
  return c;
}

TEST(AppContext, ProductIdentity) {
  const AppConfig& c = context().config;
  EXPECT_EQ(c.productName, "Pigmora");
  EXPECT_EQ(c.version, "11.0.0");
  EXPECT_EQ(c.identifier, "com.quorveltech.pigmora");
  // The expected id is put together from kAppVersion, so a build id that lags behind a version
  // change fails here even though both are constants.
  EXPECT_EQ(kAppBuildId, "QUORVEL-PGM-" + std::string(kAppVersion) + "-20260703");
  EXPECT_EQ(kPublisher, "Quorvel Tech LTD");
}

TEST(AppContext, TheMainWindow) {
  const auto& windows = context().config.windows;
  ASSERT_EQ(windows.size(), 1u);
  // Key order does not matter in this comparison, but every key does: a field that to_json adds or
  // drops makes the objects unequal. The dash in the title is spelled as its three UTF-8 bytes, so
  // the result does not depend on the source file's encoding.
  const json expected = {
      {"label", "main"},
      {"create", true},
      {"url", "index.html"},
      {"dragDropEnabled", true},
      {"center", true},
      {"width", 1440.0},
      {"height", 900.0},
      {"minWidth", 1024.0},
      {"minHeight", 700.0},
      {"resizable", true},
      {"maximizable", true},
      {"minimizable", true},
      {"closable", true},
      {"title", "Pigmora \xE2\x80\x94 Quorvel Tech LTD"},
      {"fullscreen", false},
      {"focus", true},
      {"focusable", true},
      {"transparent", false},
      {"maximized", false},
      {"visible", true},
      {"decorations", true},
      {"alwaysOnBottom", false},
      {"alwaysOnTop", false},
      {"visibleOnAllWorkspaces", false},
      {"contentProtected", false},
      {"skipTaskbar", false},
      {"theme", "dark"},
      {"titleBarStyle", "overlay"},
      {"trafficLightPosition", {{"x", 12.0}, {"y", 12.0}}},
      {"hiddenTitle", true},
      {"acceptFirstMouse", false},
      {"shadow", true},
      {"incognito", false},
      {"zoomHotkeysEnabled", false},
      {"browserExtensionsEnabled", false},
      {"useHttpsScheme", false},
      {"javascriptDisabled", false},
      {"allowLinkPreview", true},
      {"disableInputAccessoryView", false},
      {"scrollBarStyle", "default"},
      {"generalAutofillEnabled", true},
  };
  EXPECT_EQ(to_json(windows[0]), expected);
  // The JSON holds the page only as the plain text "index.html", so the kind is checked on the
  // struct itself.
  EXPECT_EQ(windows[0].url.kind, WindowUrl::Kind::App);
  // Reading the expected JSON back has to give an equal struct, which catches a field that is
  // written under one key and read under another.
  EXPECT_EQ(window_config_from_json(expected), windows[0]);
}

TEST(AppContext, ContentSecurityPolicy) {
  const std::string& policy = context().config.security.contentSecurityPolicy;
  EXPECT_EQ(policy,
            "default-src 'self' pigmo: asset:; "
            "img-src 'self' asset: data: blob: https:; "
            "style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; "
            "script-src 'self' 'unsafe-inline'; "
            "connect-src 'self' https: http://localhost:* ipc: pigmo:; "
            "frame-src 'none'; "
            "object-src 'none'; "
            "base-uri 'self'; "
            "form-action 'self'");
  // The scheme stands in the policy twice, under default-src and connect-src. A scheme of six
  // letters instead of five would therefore give 300 characters, not 298.
  EXPECT_EQ(policy.size(), 298u);
  EXPECT_EQ(kAppScheme.size(), 5u);
}

TEST(AppContext, BuildAndBundle) {
  const AppConfig& c = context().config;
  EXPECT_EQ(c.build.devUrl.text, "http://localhost:3000/");
  EXPECT_EQ(c.build.devUrl.host, "localhost");
  EXPECT_EQ(c.build.devUrl.port, 3000);
  EXPECT_EQ(c.build.frontendDir, std::filesystem::path("../out"));
  EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.icns",
                                                     "icons/icon.ico"}));
  EXPECT_FALSE(is_fixed_runtime(c.bundle.webviewInstallMode));
  // get_if returns null when the variant holds another alternative, so the assertion below has to
  // come before the dereference.
  const auto* mode = std::get_if<DownloadBootstrapper>(&c.bundle.webviewInstallMode);
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(mode->silent);
  EXPECT_TRUE(is_fixed_runtime(FixedRuntime{"runtime"}));
}

TEST(AppContext, PluginsHoldOnlyTheUpdaterSettings) {
  const auto& plugins = context().config.plugins;
  ASSERT_EQ(plugins.size(), 1u);
  ASSERT_TRUE(plugins.contains("updater"));
  // Both sides are compared as serialized text, so a difference in the output fails even where the
  // parsed values would count as equal.
  EXPECT_EQ(plugins.at("updater").dump(), updater_config().dump());
}

TEST(AppContext, PackageInfo) {
  const PackageInfo& p = context().packageInfo;
  EXPECT_EQ(p.name, "Pigmora");
  EXPECT_EQ(p.version, (SemVer{11, 0, 0, "", ""}));
  // Printing the parsed number has to give back the compiled-in text, which ties the package
  // version to the same constant as the configuration.
  EXPECT_EQ(to_string(p.version), kAppVersion);
  EXPECT_EQ(p.authors, "Quorvel Tech LTD");
  EXPECT_TRUE(p.description.ends_with("Quorvel Tech LTD"));
  EXPECT_EQ(p.description.find('\n'), std::string_view::npos);
  EXPECT_EQ(p.slug, "pigmora");
}

TEST(AppContext, HoldsTheAssetsAndAccessTables) {
  const AppContext& c = context();
  EXPECT_NE(c.assets, nullptr);
  // The command total is also asserted in the capability tests, so adding or removing a granted
  // command means changing both.
  EXPECT_EQ(c.permissionManifests.size(), 17u);
  EXPECT_EQ(c.capability.allowedCommands.size(), 121u);
}

struct Pixel {
  std::uint8_t r, g, b, a;
};

// Rows are stored one after another with four bytes per pixel. In the 32-pixel-wide icon, x 12 and
// y 4 start at byte (4 * 32 + 12) * 4 = 560. Nothing is range-checked, so x and y must lie inside
// the icon.
Pixel pixel(const WindowIcon& icon, std::uint32_t x, std::uint32_t y) {
  const auto* p = icon.rgba.data() + (y * icon.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, SizeAndTransparentCornersAndHole) {
  const WindowIcon& icon = context().windowIcon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  // 32 * 32 pixels of four bytes make 4096. This has to be an assertion that stops the test,
  // because the pixel reads below rely on the buffer having that size.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}, {1u, 1u}, {30u, 30u}})
    EXPECT_EQ(pixel(icon, x, y).a, 0) << x << "," << y;
  // The middle of a 32-pixel icon falls between pixels 15 and 16, so columns and rows 14 to 17
  // form a centred block of 16 clear pixels.
  for (std::uint32_t y = 14; y <= 17; ++y)
    for (std::uint32_t x = 14; x <= 17; ++x) EXPECT_EQ(pixel(icon, x, y).a, 0) << x << "," << y;

  std::size_t clear = 0, opaque = 0;
  // Starting at 3 and stepping by 4 visits just the alpha bytes. Each comparison adds 0 or 1, and
  // a half-transparent edge pixel counts for neither total.
  for (std::size_t i = 3; i < icon.rgba.size(); i += 4) {
    clear += icon.rgba[i] == 0;
    opaque += icon.rgba[i] == 255;
  }
  // A wheel, not an empty or a filled square.
  EXPECT_GT(clear, 150u);
  // Out of 1024 pixels, an empty image fails this bound with no opaque pixels, while a filled
  // square fails the one above with no clear ones.
  EXPECT_GT(opaque, 350u);
}

TEST(WindowIcon, QuarterColorsWhereTheyBelong) {
  const WindowIcon& icon = context().windowIcon;
  // The checks are lambdas without captures, so they convert to plain function pointers. They test
  // colour ranges rather than exact values, which leaves room for small changes of shade but
  // catches swapped channels or a flipped picture.
  struct Spot {
    const char* name;
    std::uint32_t x, y;
    bool (*is)(Pixel);
  };
  const Spot spots[] = {
      {"blue top", 12, 4, [](Pixel p) { return p.b > 200 && p.r < 120 && p.g < 160; }},
      {"red right", 28, 18, [](Pixel p) { return p.r > 200 && p.g < 110 && p.b < 110; }},
      {"yellow bottom", 16, 28, [](Pixel p) { return p.r > 200 && p.g > 170 && p.b < 90; }},
      {"green left", 4, 16, [](Pixel p) { return p.g > 160 && p.r < 90 && p.b < 140; }},
  };
  for (const auto& s : spots) {
    const Pixel p = pixel(icon, s.x, s.y);
    EXPECT_EQ(p.a, 255) << s.name;
    // The channels are cast to int because a stream would print an 8-bit value as a character.
    EXPECT_TRUE(s.is(p)) << s.name << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
}

TEST(ParseUrl, AcceptsAbsoluteUrls) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
  };
  // The upper-case scheme comes back in lower case, a URL without a path gets "/", and 65535 is
  // the largest port that fits. In the last case the query follows the authority directly, so the
  // path is "?q=1" with no slash put before it.
  const Case cases[] = {
      {"http://localhost:3000/", "http", "localhost", 3000, "/"},
      {"HTTPS://releases.example.com/pigmora/latest.json", "https", "releases.example.com", std::nullopt,
       "/pigmora/latest.json"},
      {"http://host", "http", "host", std::nullopt, "/"},
      {"http://host:65535?q=1", "http", "host", 65535, "?q=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Url url = parse_url(c.text);
    // The original text is kept unchanged, so "HTTPS" stays in upper case here while the scheme
    // field is lowered.
    EXPECT_EQ(url.text, c.text);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.path, c.path);
  }
}

TEST(ParseUrl, RejectsOtherTexts) {
  // The list covers a text without "://", an empty scheme or one starting with a digit or holding
  // a space, an empty host, and a port that is empty, not numeric, or 65536, one more than 16 bits
  // can hold.
  for (const char* text : {"", "localhost:3000", "://host", "1http://host", "http://", "http://:80/",
                           "http://host:/", "http://host:65536/", "http://host:8o/", "ht tp://host"})
    EXPECT_THROW(parse_url(text), std::invalid_argument) << text;
}

TEST(SemVer, ParsesAndPrints) {
  struct Case {
    const char* text;
    SemVer expected;
  };
  // The first hyphen opens the pre-release part and later ones belong to it, so "1.2.3-rc-1+001"
  // splits into "rc-1" and "001". Build metadata may have leading zeros.
  const Case cases[] = {
      {"11.0.0", {11, 0, 0, "", ""}},
      {"0.10.200", {0, 10, 200, "", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.2.3+build.5", {1, 2, 3, "", "build.5"}},
      {"1.2.3-rc-1+001", {1, 2, 3, "rc-1", "001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_semver(c.text), c.expected);
    // Printing is tested from the expected struct and not from the parsed one, so a parser error
    // cannot hide a printing error.
    EXPECT_EQ(to_string(c.expected), c.text);
  }
}

TEST(SemVer, RejectsOtherTexts) {
  // Leading zeros are refused in the three numbers and in a numeric pre-release part such as "01".
  // An empty part is refused as well, whether it follows "-" or "+" or lies between two dots, and
  // so is a trailing space.
  for (const char* text : {"", "11", "11.0", "11.0.0.0", "v11.0.0", "01.0.0", "1.02.0", "1.0.-1",
                           "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0-a..b", "1.0.0-a_b", "1.0.0 "})
    EXPECT_THROW(parse_semver(text), std::invalid_argument) << text;
}

}  // namespace
}  // namespace pigmora::config
