/*
 * Checks the JSON reader and writer of window settings against each other and against fixed
 * tables. One helper builds a config with no default left in it, which goes out through to_json
 * and back in under both key spellings. Another turns a thrown error into text, so the failure
 * cases can look for part of a message. The remaining tests feed small JSON objects to the reader
 * and compare single members.
 */
#include "host/config/window_config.h"

#include <gtest/gtest.h>

namespace pigmora::config {
namespace {

using nlohmann::json;

// A second implementation of the alias rule, limited to ASCII capitals. The reader's own version
// is out of reach in an unnamed namespace, and a change to just one of them makes the alias round
// trip fail.
std::string kebab(const std::string& camel) {
  std::string out;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      out += '-';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

// Exceptions other than std::invalid_argument pass through and fail the calling test. The text
// returned on success contains none of the expected messages, so input that is wrongly accepted
// fails too.
std::string error_of(const json& input) {
  try {
    window_config_from_json(input);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "no error";
}

// A configuration that differs from the defaults in every key.
WindowConfig every_key_set() {
  // A new WindowConfig member needs a line here with a value other than its default; otherwise the
  // round trip would pass even if the member were never read.
  WindowConfig w;
  w.label = "tools";
  w.create = false;
  // The kind has to fit the text, because the JSON form carries just the text and the reader
  // derives the kind from it.
  w.url = {WindowUrl::Kind::External, "https://example.com/start"};
  w.userAgent = "agent";
  w.dragDropEnabled = false;
  w.center = true;
  w.x = 10;
  w.y = 20.5;
  w.width = 1000;
  w.height = 700;
  w.minWidth = 300;
  w.minHeight = 200;
  w.maxWidth = 3000;
  w.maxHeight = 2000;
  w.preventOverflow = LogicalSize{8, 9};
  w.resizable = false;
  w.maximizable = false;
  w.minimizable = false;
  w.closable = false;
  w.title = "Tools";
  w.fullscreen = true;
  w.focus = false;
  w.focusable = false;
  w.transparent = true;
  w.maximized = true;
  w.visible = false;
  w.decorations = false;
  w.alwaysOnBottom = true;
  w.alwaysOnTop = true;
  w.visibleOnAllWorkspaces = true;
  w.contentProtected = true;
  w.skipTaskbar = true;
  w.windowClassname = "pigmora-tools";
  // Light still differs from the default, which is an empty optional.
  w.theme = Theme::Light;
  w.titleBarStyle = TitleBarStyle::Transparent;
  w.trafficLightPosition = LogicalPosition{3, 4};
  w.hiddenTitle = true;
  w.acceptFirstMouse = true;
  w.tabbingIdentifier = "tabs";
  w.additionalBrowserArgs = "--flag";
  w.shadow = false;
  // The outer value has to be an object; the reader refuses an array for this key.
  w.windowEffects = json{{"effects", json::array({"mica"})}};
  w.incognito = true;
  w.parent = "main";
  w.proxyUrl = "http://proxy.local:8080";
  w.zoomHotkeysEnabled = true;
  w.browserExtensionsEnabled = true;
  w.useHttpsScheme = true;
  w.devtools = true;
  w.backgroundColor = RgbaColor{1, 2, 3, 4};
  w.backgroundThrottling = BackgroundThrottling::Suspend;
  w.javascriptDisabled = true;
  w.allowLinkPreview = false;
  w.disableInputAccessoryView = true;
  w.dataDirectory = std::filesystem::path("profiles/tools");
  w.dataStoreIdentifier = DataStoreIdentifier{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  w.scrollBarStyle = ScrollBarStyle::FluentOverlay;
  w.activityName = "activity";
  w.createdByActivityName = "creator";
  w.requestedBySceneIdentifier = "scene";
  w.generalAutofillEnabled = false;
  return w;
}

TEST(WindowConfigReader, OnlyALabelTakesTheDefaultColumn) {
  const auto w = window_config_from_json({{"label", "main"}});
  // Lists the 37 keys whose members are not optional. The other 24 of the 61 must be absent, and
  // since whole objects are compared, an extra key fails the test as well.
  const json expected = {
      {"label", "main"},
      {"create", true},
      {"url", "index.html"},
      {"dragDropEnabled", true},
      {"center", false},
      {"width", 800.0},
      {"height", 600.0},
      {"resizable", true},
      {"maximizable", true},
      {"minimizable", true},
      {"closable", true},
      {"title", std::string(kDefaultWindowTitle)},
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
      {"titleBarStyle", "visible"},
      {"hiddenTitle", false},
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
  // Every optional key stays empty, so to_json leaves it out.
  EXPECT_EQ(to_json(w), expected);
  // Checked on its own because the JSON form above does not show the kind.
  EXPECT_EQ(w.url.kind, WindowUrl::Kind::App);
  EXPECT_EQ(w, WindowConfig{});
  // "main" is also the default label, so an empty object must give the same config as the one
  // above.
  EXPECT_EQ(window_config_from_json(json::object()), WindowConfig{});
}

TEST(WindowConfigReader, ReadsEveryKeyUnderItsNameAndItsKebabAlias) {
  const WindowConfig full = every_key_set();
  const json camel = to_json(full);
  // to_json leaves out empty optionals, so 61 keys prove that each row wrote a value. ASSERT stops
  // here, since the comparisons below would say little about an incomplete object.
  ASSERT_EQ(camel.size(), 61u);
  EXPECT_EQ(window_config_from_json(camel), full);

  json kebabForm = json::object();
  // "requestedBySceneIdentifier" becomes "requested-by-scene-identifier", while one-word keys such
  // as "url" keep their form and are read by name again.
  for (const auto& [key, value] : camel.items()) kebabForm[kebab(key)] = value;
  EXPECT_EQ(window_config_from_json(kebabForm), full);
}

TEST(WindowConfigReader, SampleAliases) {
  // Aliases apply to the top-level keys; "x" and "y" inside the position are looked up as they
  // stand. The integers are read into double members.
  const auto w = window_config_from_json(
      {{"min-width", 1024}, {"min-height", 700}, {"title-bar-style", "Overlay"},
       {"traffic-light-position", {{"x", 12}, {"y", 12}}}, {"use-https-scheme", true}});
  EXPECT_EQ(w.minWidth, 1024);
  EXPECT_EQ(w.minHeight, 700);
  EXPECT_EQ(w.titleBarStyle, TitleBarStyle::Overlay);
  EXPECT_EQ(w.trafficLightPosition, (LogicalPosition{12, 12}));
  EXPECT_TRUE(w.useHttpsScheme);
}

TEST(WindowConfigReader, KeyGivenUnderBothSpellingsIsAnError) {
  // The clash is found before either value is read, so the message names both spellings and no
  // value.
  EXPECT_NE(error_of({{"minWidth", 1}, {"min-width", 2}}).find("both \"minWidth\" and \"min-width\""),
            std::string::npos);
}

TEST(WindowConfigReader, UnknownKeysAreIgnored) {
  // "Width" shows that keys are case-sensitive: had it been taken for "width", the string "x"
  // would have thrown as a non-number.
  EXPECT_EQ(window_config_from_json({{"label", "main"}, {"frobnicate", 1}, {"Width", "x"}}),
            WindowConfig{});
}

TEST(WindowConfigReader, EnumTextsAreCaseInsensitive) {
  struct Case {
    const char* text;
    Theme theme;
    TitleBarStyle style;
  };
  // Each text goes to both keys at once, so a word meant for one also tests the fallback of the
  // other: "overlay" must give the theme Light.
  const Case cases[] = {
      {"dark", Theme::Dark, TitleBarStyle::Visible},
      {"DARK", Theme::Dark, TitleBarStyle::Visible},
      {"Dark", Theme::Dark, TitleBarStyle::Visible},
      {"light", Theme::Light, TitleBarStyle::Visible},
      {"black", Theme::Light, TitleBarStyle::Visible},
      {"", Theme::Light, TitleBarStyle::Visible},
      {"overlay", Theme::Light, TitleBarStyle::Overlay},
      {"Overlay", Theme::Light, TitleBarStyle::Overlay},
      {"TRANSPARENT", Theme::Light, TitleBarStyle::Transparent},
      {"visible", Theme::Light, TitleBarStyle::Visible},
      {"hidden", Theme::Light, TitleBarStyle::Visible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto w = window_config_from_json({{"theme", c.text}, {"titleBarStyle", c.text}});
    EXPECT_EQ(w.theme, c.theme);
    EXPECT_EQ(w.titleBarStyle, c.style);
  }
  // Null leaves the theme empty, which is distinct from the Light that unknown text gives.
  EXPECT_EQ(window_config_from_json({{"theme", nullptr}}).theme, std::nullopt);
}

TEST(WindowConfigReader, ValueForms) {
  EXPECT_EQ(window_config_from_json({{"url", "https://example.com/"}}).url,
            (WindowUrl{WindowUrl::Kind::External, "https://example.com/"}));
  EXPECT_EQ(window_config_from_json({{"url", "about/index.html"}}).url,
            (WindowUrl{WindowUrl::Kind::App, "about/index.html"}));
  // The colon is at index 2, far enough in for a scheme, so it is the leading slash that makes
  // this a page of the application.
  EXPECT_EQ(window_config_from_json({{"url", "/a:b.html"}}).url.kind, WindowUrl::Kind::App);

  EXPECT_EQ(window_config_from_json({{"preventOverflow", true}}).preventOverflow, PreventOverflow{true});
  // The parentheses around the expected LogicalSize keep the macro from splitting its arguments at
  // the comma inside the braces.
  EXPECT_EQ(window_config_from_json({{"preventOverflow", {{"width", 5}, {"height", 6.5}}}}).preventOverflow,
            PreventOverflow{(LogicalSize{5, 6.5})});

  struct Color {
    json input;
    RgbaColor expected;
  };
  // The rows cover mixed-case hex digits, the alpha of 255 filled in when three parts are given,
  // and an explicit alpha of 0 that must replace it.
  const Color colors[] = {
      {"#0a0B0c", {10, 11, 12, 255}},
      {"#01020304", {1, 2, 3, 4}},
      {json::array({255, 0, 128}), {255, 0, 128, 255}},
      {json::array({0, 0, 0, 0}), {0, 0, 0, 0}},
  };
  for (const auto& c : colors) {
    SCOPED_TRACE(c.input.dump());
    EXPECT_EQ(window_config_from_json({{"backgroundColor", c.input}}).backgroundColor, c.expected);
  }

  EXPECT_EQ(window_config_from_json({{"x", 1.5}, {"width", 1024}}).x, 1.5);
  EXPECT_EQ(window_config_from_json({{"userAgent", nullptr}}).userAgent, std::nullopt);
  EXPECT_EQ(window_config_from_json({{"backgroundThrottling", "throttle"}}).backgroundThrottling,
            BackgroundThrottling::Throttle);
}

TEST(WindowConfigReader, WrongJsonTypesNameTheKey) {
  struct Case {
    json input;
    const char* message;
  };
  // Messages are cut short where the full text goes on. "#12345" fails on its length and "#12345g"
  // on its last digit, 256 is one past the range, and a null label fails because that member is
  // not optional. The last two rows are not objects at all.
  const Case cases[] = {
      {{{"width", "800"}}, "\"width\" must be a number"},
      {{{"min-width", "wide"}}, "\"min-width\" must be a number"},
      {{{"center", 1}}, "\"center\" must be a boolean"},
      {{{"label", nullptr}}, "\"label\" must be a string"},
      {{{"title", 5}}, "\"title\" must be a string"},
      {{{"theme", 1}}, "\"theme\" must be a string"},
      {{{"url", json::object()}}, "\"url\" must be a string"},
      {{{"devtools", "yes"}}, "\"devtools\" must be a boolean"},
      {{{"preventOverflow", "yes"}}, "\"preventOverflow\" must be a boolean or an object"},
      {{{"preventOverflow", {{"width", 5}}}}, "\"preventOverflow\" must be a boolean or an object"},
      {{{"trafficLightPosition", {{"x", 1}}}}, "\"trafficLightPosition\" must be an object"},
      {{{"backgroundColor", "#12345"}}, "\"backgroundColor\" must be a color"},
      {{{"backgroundColor", "#12345g"}}, "\"backgroundColor\" must be a color"},
      {{{"backgroundColor", json::array({1, 2, 256})}}, "\"backgroundColor\" must be a color"},
      {{{"backgroundColor", json::array({1, 2})}}, "\"backgroundColor\" must be a color"},
      {{{"dataStoreIdentifier", json::array({1, 2})}}, "\"dataStoreIdentifier\" must be an array of 16"},
      {{{"backgroundThrottling", "Disabled"}}, "\"backgroundThrottling\" must be \"disabled\""},
      {{{"scrollBarStyle", "fluent"}}, "\"scrollBarStyle\" must be \"default\" or \"fluentOverlay\""},
      {{{"windowEffects", json::array()}}, "\"windowEffects\" must be an object"},
      {json::array(), "must be a JSON object"},
      {"main", "must be a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    // The actual message is printed on failure, since a failed search alone would show just two
    // positions.
    EXPECT_NE(error_of(c.input).find(c.message), std::string::npos) << error_of(c.input);
  }
}

}  // namespace
}  // namespace pigmora::config
