/*
 * Converts window settings between JSON and a WindowConfig through one table that ties a JSON key
 * to a struct member. The member's type picks the Codec that checks and converts the value in both
 * directions. Reading starts from a default config, looks up both spellings of each table key and
 * overwrites the members that are present. Writing walks the same table, so a member without a row
 * is neither read nor written. Bad input throws before a half-filled config can reach the caller.
 */
#include "host/config/window_config.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <type_traits>

namespace pigmora::config {
namespace {

using nlohmann::json;

// [[noreturn]] lets a reader end in this call with no return after it, as the two strict enum
// readers do. The key is shown as the input spelled it: "min-width" stays "min-width" in the
// message.
[[noreturn]] void wrong_type(std::string_view key, std::string_view expected) {
  throw std::invalid_argument("window configuration: \"" + std::string(key) + "\" must be " +
                              std::string(expected));
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values that
  // non-ASCII bytes have where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Turns "minWidth" into "min-width". A key without capitals, such as "label", comes back
// unchanged, which window_config_from_json uses to see that it has no separate alias.
std::string kebab(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// "https://…" is an address elsewhere; "index.html" or "/about" a page of ours.
// One-letter schemes are left out so that a drive letter is not taken for one.
bool has_scheme(std::string_view text) {
  auto colon = text.find(':');
  // The lower bound on colon turns away "C:/page.html" and also guarantees that text[0] exists.
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  // No slashes are required after the colon, so "data:text/html" has a scheme too.
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::uint8_t byte_from(const json& v, std::string_view key, std::string_view expected) {
  // 1.0 is a floating-point value in JSON terms and is refused. Unsigned values beyond the int64
  // range convert to negative ones and so fail the lower bound.
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255)
    wrong_type(key, expected);
  return static_cast<std::uint8_t>(v.get<std::int64_t>());
}

// Errors name the outer key and its whole expected shape, not the member that is missing or of the
// wrong type.
double number_member(const json& v, const char* name, std::string_view key,
                     std::string_view expected) {
  auto it = v.find(name);
  if (it == v.end() || !it->is_number()) wrong_type(key, expected);
  return it->get<double>();
}

// There is no general definition, so giving WindowConfig a member of a type without a
// specialization fails to compile once it gets a row in fields().
template <typename T>
struct Codec;

template <>
struct Codec<bool> {
  static bool read(const json& v, std::string_view key) {
    if (!v.is_boolean()) wrong_type(key, "a boolean");
    return v.get<bool>();
  }
  static json write(bool v) { return v; }
};

template <>
struct Codec<double> {
  static double read(const json& v, std::string_view key) {
    if (!v.is_number()) wrong_type(key, "a number");
    return v.get<double>();
  }
  static json write(double v) { return v; }
};

template <>
struct Codec<std::string> {
  static std::string read(const json& v, std::string_view key) {
    if (!v.is_string()) wrong_type(key, "a string");
    return v.get<std::string>();
  }
  static json write(const std::string& v) { return v; }
};

template <>
struct Codec<std::filesystem::path> {
  static std::filesystem::path read(const json& v, std::string_view key) {
    return Codec<std::string>::read(v, key);
  }
  static json write(const std::filesystem::path& v) { return v.string(); }
};

template <>
struct Codec<WindowUrl> {
  static WindowUrl read(const json& v, std::string_view key) {
    auto text = Codec<std::string>::read(v, key);
    // The kind must be worked out before the text is moved into the result.
    auto kind = has_scheme(text) ? WindowUrl::Kind::External : WindowUrl::Kind::App;
    return {kind, std::move(text)};
  }
  // The kind is not written. The next read derives it from the text again, so a round trip keeps
  // it as long as it agrees with has_scheme.
  static json write(const WindowUrl& v) { return v.value; }
};

template <>
struct Codec<Theme> {
  static Theme read(const json& v, std::string_view key) {
    return theme_from_text(Codec<std::string>::read(v, key));
  }
  static json write(Theme v) { return v == Theme::Dark ? "dark" : "light"; }
};

template <>
struct Codec<TitleBarStyle> {
  static TitleBarStyle read(const json& v, std::string_view key) {
    return title_bar_style_from_text(Codec<std::string>::read(v, key));
  }
  static json write(TitleBarStyle v) {
    switch (v) {
      case TitleBarStyle::Transparent: return "transparent";
      case TitleBarStyle::Overlay: return "overlay";
      case TitleBarStyle::Visible: break;
    }
    return "visible";
  }
};

template <>
struct Codec<BackgroundThrottling> {
  // Texts must match exactly, case included: "Disabled" is an error here, whereas theme and title
  // bar texts are lowered first and fall back to a default.
  static BackgroundThrottling read(const json& v, std::string_view key) {
    auto text = Codec<std::string>::read(v, key);
    if (text == "disabled") return BackgroundThrottling::Disabled;
    if (text == "suspend") return BackgroundThrottling::Suspend;
    if (text == "throttle") return BackgroundThrottling::Throttle;
    wrong_type(key, "\"disabled\", \"suspend\" or \"throttle\"");
  }
  static json write(BackgroundThrottling v) {
    switch (v) {
      case BackgroundThrottling::Disabled: return "disabled";
      case BackgroundThrottling::Suspend: return "suspend";
      case BackgroundThrottling::Throttle: break;
    }
    return "throttle";
  }
};

template <>
struct Codec<ScrollBarStyle> {
  static ScrollBarStyle read(const json& v, std::string_view key) {
    auto text = Codec<std::string>::read(v, key);
    if (text == "default") return ScrollBarStyle::Default;
    if (text == "fluentOverlay") return ScrollBarStyle::FluentOverlay;
    wrong_type(key, "\"default\" or \"fluentOverlay\"");
  }
  static json write(ScrollBarStyle v) {
    return v == ScrollBarStyle::FluentOverlay ? "fluentOverlay" : "default";
  }
};

template <>
struct Codec<LogicalPosition> {
  static constexpr std::string_view kExpected = "an object with numbers \"x\" and \"y\"";
  static LogicalPosition read(const json& v, std::string_view key) {
    if (!v.is_object()) wrong_type(key, kExpected);
    return {number_member(v, "x", key, kExpected), number_member(v, "y", key, kExpected)};
  }
  static json write(const LogicalPosition& v) { return {{"x", v.x}, {"y", v.y}}; }
};

template <>
struct Codec<PreventOverflow> {
  static constexpr std::string_view kExpected =
      "a boolean or an object with numbers \"width\" and \"height\"";
  static PreventOverflow read(const json& v, std::string_view key) {
    if (v.is_boolean()) return v.get<bool>();
    if (!v.is_object()) wrong_type(key, kExpected);
    return LogicalSize{number_member(v, "width", key, kExpected),
                       number_member(v, "height", key, kExpected)};
  }
  static json write(const PreventOverflow& v) {
    if (const bool* flag = std::get_if<bool>(&v)) return *flag;
    const auto& margin = std::get<LogicalSize>(v);
    return {{"width", margin.width}, {"height", margin.height}};
  }
};

// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with 0..255 each.
template <>
struct Codec<RgbaColor> {
  static constexpr std::string_view kExpected =
      "a color: \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 integers 0..255";
  static RgbaColor read(const json& v, std::string_view key) {
    // Alpha starts at 255, so the forms with three parts come out opaque.
    std::array<std::uint8_t, 4> c{0, 0, 0, 255};
    if (v.is_string()) {
      const auto& text = v.get_ref<const std::string&>();
      // Digits are checked before std::stoi runs, because stoi would accept a sign or a leading
      // space and would report other bad text without naming the key.
      if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
          !std::all_of(text.begin() + 1, text.end(),
                       [](unsigned char ch) { return std::isxdigit(ch); }))
        wrong_type(key, kExpected);
      // "#0a0B0c" has size 7, so i runs from 0 to 2 and the pairs at 1, 3 and 5 give 10, 11 and
      // 12. With size 9 the pair at 7 also replaces the alpha.
      for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i)
        c[i] = static_cast<std::uint8_t>(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16));
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      for (std::size_t i = 0; i < v.size(); ++i) c[i] = byte_from(v[i], key, kExpected);
    } else {
      wrong_type(key, kExpected);
    }
    return {c[0], c[1], c[2], c[3]};
  }
  // The result is an array of four numbers whichever form was read: "#0a0B0c" goes out as [10, 11,
  // 12, 255].
  static json write(const RgbaColor& v) { return {v.r, v.g, v.b, v.a}; }
};

template <>
struct Codec<DataStoreIdentifier> {
  static constexpr std::string_view kExpected = "an array of 16 integers 0..255";
  static DataStoreIdentifier read(const json& v, std::string_view key) {
    if (!v.is_array() || v.size() != 16) wrong_type(key, kExpected);
    DataStoreIdentifier id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = byte_from(v[i], key, kExpected);
    return id;
  }
  static json write(const DataStoreIdentifier& v) { return v; }
};

template <>
struct Codec<json> {
  static json read(const json& v, std::string_view key) {
    if (!v.is_object()) wrong_type(key, "an object");
    return v;
  }
  static json write(const json& v) { return v; }
};

// Null ends here as an empty value, while for a member that is not optional it reaches the plain
// codec and fails as a wrong type. write dereferences its argument, so the caller must rule out an
// empty one first, as field() does.
template <typename T>
struct Codec<std::optional<T>> {
  static std::optional<T> read(const json& v, std::string_view key) {
    if (v.is_null()) return std::nullopt;
    return Codec<T>::read(v, key);
  }
  static json write(const std::optional<T>& v) { return Codec<T>::write(*v); }
};

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

// read is handed the key at call time instead of using the one in the row, so that its errors can
// show the alias when that was the spelling found.
struct Field {
  std::string_view key;
  void (*read)(const json& value, std::string_view key, WindowConfig& config);
  void (*write)(const WindowConfig& config, std::string_view key, json& out);
};

// Member is a template argument, so the lambdas capture nothing and can convert to the plain
// function pointers that Field holds.
template <auto Member>
Field field(std::string_view key) {
  using T = std::remove_cvref_t<decltype(std::declval<WindowConfig&>().*Member)>;
  return {key,
          [](const json& value, std::string_view k, WindowConfig& config) {
            config.*Member = Codec<T>::read(value, k);
          },
          [](const WindowConfig& config, std::string_view k, json& out) {
            const auto& value = config.*Member;
            // This must be resolved at compile time: !value would not compile for a string, and
            // for a plain bool it would compile and drop false from the output.
            if constexpr (is_optional<T>::value) {
              if (!value) return;
            }
            out[std::string(k)] = Codec<T>::write(value);
          }};
}

// A new WindowConfig member needs a row here and a larger array size in both places. A size above
// the number of rows leaves entries with null function pointers, which to_json would call. Row
// order decides which of several errors in one input is reported.
const std::array<Field, 61>& fields() {
  using W = WindowConfig;
  static const std::array<Field, 61> table{
      field<&W::label>("label"),
      field<&W::create>("create"),
      field<&W::url>("url"),
      field<&W::userAgent>("userAgent"),
      field<&W::dragDropEnabled>("dragDropEnabled"),
      field<&W::center>("center"),
      field<&W::x>("x"),
      field<&W::y>("y"),
      field<&W::width>("width"),
      field<&W::height>("height"),
      field<&W::minWidth>("minWidth"),
      field<&W::minHeight>("minHeight"),
      field<&W::maxWidth>("maxWidth"),
      field<&W::maxHeight>("maxHeight"),
      field<&W::preventOverflow>("preventOverflow"),
      field<&W::resizable>("resizable"),
      field<&W::maximizable>("maximizable"),
      field<&W::minimizable>("minimizable"),
      field<&W::closable>("closable"),
      field<&W::title>("title"),
      field<&W::fullscreen>("fullscreen"),
      field<&W::focus>("focus"),
      field<&W::focusable>("focusable"),
      field<&W::transparent>("transparent"),
      field<&W::maximized>("maximized"),
      field<&W::visible>("visible"),
      field<&W::decorations>("decorations"),
      field<&W::alwaysOnBottom>("alwaysOnBottom"),
      field<&W::alwaysOnTop>("alwaysOnTop"),
      field<&W::visibleOnAllWorkspaces>("visibleOnAllWorkspaces"),
      field<&W::contentProtected>("contentProtected"),
      field<&W::skipTaskbar>("skipTaskbar"),
      field<&W::windowClassname>("windowClassname"),
      field<&W::theme>("theme"),
      field<&W::titleBarStyle>("titleBarStyle"),
      field<&W::trafficLightPosition>("trafficLightPosition"),
      field<&W::hiddenTitle>("hiddenTitle"),
      field<&W::acceptFirstMouse>("acceptFirstMouse"),
      field<&W::tabbingIdentifier>("tabbingIdentifier"),
      field<&W::additionalBrowserArgs>("additionalBrowserArgs"),
      field<&W::shadow>("shadow"),
      field<&W::windowEffects>("windowEffects"),
      field<&W::incognito>("incognito"),
      field<&W::parent>("parent"),
      field<&W::proxyUrl>("proxyUrl"),
      field<&W::zoomHotkeysEnabled>("zoomHotkeysEnabled"),
      field<&W::browserExtensionsEnabled>("browserExtensionsEnabled"),
      field<&W::useHttpsScheme>("useHttpsScheme"),
      field<&W::devtools>("devtools"),
      field<&W::backgroundColor>("backgroundColor"),
      field<&W::backgroundThrottling>("backgroundThrottling"),
      field<&W::javascriptDisabled>("javascriptDisabled"),
      field<&W::allowLinkPreview>("allowLinkPreview"),
      field<&W::disableInputAccessoryView>("disableInputAccessoryView"),
      field<&W::dataDirectory>("dataDirectory"),
      field<&W::dataStoreIdentifier>("dataStoreIdentifier"),
      field<&W::scrollBarStyle>("scrollBarStyle"),
      field<&W::activityName>("activityName"),
      field<&W::createdByActivityName>("createdByActivityName"),
      field<&W::requestedBySceneIdentifier>("requestedBySceneIdentifier"),
      field<&W::generalAutofillEnabled>("generalAutofillEnabled"),
  };
  return table;
}

}  // namespace

// Matches "dark" in any case. Other text, misspellings included, gives Light without an error.
Theme theme_from_text(std::string_view text) {
  return lower(text) == "dark" ? Theme::Dark : Theme::Light;
}

// Text that names neither of the other two styles, such as "hidden", gives Visible without an
// error.
TitleBarStyle title_bar_style_from_text(std::string_view text) {
  auto word = lower(text);
  if (word == "overlay") return TitleBarStyle::Overlay;
  if (word == "transparent") return TitleBarStyle::Transparent;
  return TitleBarStyle::Visible;
}

WindowConfig window_config_from_json(const nlohmann::json& json) {
  if (!json.is_object())
    throw std::invalid_argument("window configuration must be a JSON object");
  WindowConfig config;
  for (const Field& f : fields()) {
    const std::string camel(f.key);
    const std::string alias = kebab(f.key);
    auto byName = json.find(camel);
    // For a one-word key both spellings are equal. Treating the alias as absent keeps "label" from
    // being reported as given twice.
    auto byAlias = alias == camel ? json.end() : json.find(alias);
    // Presence alone counts, so a null under one spelling still clashes with a value under the
    // other.
    if (byName != json.end() && byAlias != json.end())
      throw std::invalid_argument("window configuration: both \"" + camel + "\" and \"" + alias +
                                  "\" are given");
    if (byName != json.end()) f.read(*byName, camel, config);
    if (byAlias != json.end()) f.read(*byAlias, alias, config);
  }
  return config;
}

// Starts from an explicit object because a default-constructed JSON value is null. The keys
// written are the table's own, so a config read from aliases goes out in camelCase.
nlohmann::json to_json(const WindowConfig& config) {
  auto out = nlohmann::json::object();
  for (const Field& f : fields()) f.write(config, f.key, out);
  return out;
}

}  // namespace pigmora::config
