/*
 * Checks the sniffing by leading bytes, the extension lookup and the function that combines them.
 * The first two run over tables of cases that include near misses and fallbacks, with the failing
 * input printed. The last picks bodies and paths whose two answers differ, so that each result
 * shows which step decided it.
 */
#include "host/assets/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pigmora::assets {
namespace {

using namespace std::string_literals;

// Borrows the string's memory, so the result must not be kept past the statement when a temporary
// is passed. The calls below are fine with that, as the types they return point at literals.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The body is a std::string so that it can hold zero bytes. Cases containing them need the s
// suffix, or the text would stop at the first zero.
struct Case {
  std::string body;
  std::optional<std::string_view> expected;
};

TEST(SniffContentType, RecognisesKnownFormatsByLeadingBytes) {
  for (const Case& c : std::vector<Case>{
           {"<!doctype html>\n<html>", "text/html"},
           {"  \n<!DOCTYPE HTML>", "text/html"},
           {"<html lang=\"en\">", "text/html"},
           {"<HEAD>", "text/html"},
           {"<!-- note -->", "text/html"},
           {"<?xml version=\"1.0\"?><svg/>", "text/xml"},
           {"%PDF-1.7", "application/pdf"},
           {"\x89PNG\r\n\x1a\n\0\0"s, "image/png"},
           {"\xFF\xD8\xFF\xE0", "image/jpeg"},
           {"GIF89a..", "image/gif"},
           {"\0\0\1\0\1\0"s, "image/vnd.microsoft.icon"},
           {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
           {"wOF2\0\1\0\0"s, "application/font-woff"},
           {"wOFF\0\1\0\0"s, "application/font-woff"},
           {"\0asm\1\0\0\0"s, "application/wasm"},
           // Plain text and near misses say nothing.
           {"", std::nullopt},
           {"export const x = 1;", std::nullopt},
           {"{\"version\":3}", std::nullopt},
           {"<htmlx>", std::nullopt},
           {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt},
           {"\xEF\xBB\xBFtext", std::nullopt},
       }) {
    // Comparing optionals tells "nothing recognised" apart from any type, so the near misses must
    // give no answer at all, not a default.
    EXPECT_EQ(sniff_content_type(bytes(c.body)), c.expected) << c.body;
  }
}

TEST(ExtensionContentType, FollowsTheLastExtensionOfTheLastSegment) {
  struct Row {
    std::string_view path;
    std::string_view expected;
  };
  // The last rows cover an upper-case extension, extensions with no entry, a dot in a folder name
  // only and an empty path; all but the first of these end at "text/html".
  for (const Row& r : std::vector<Row>{
           {"a.js", "text/javascript"},         {"a.mjs", "text/javascript"},
           {"a.css", "text/css"},               {"a.less", "text/css"},
           {"a.sass", "text/css"},              {"a.styl", "text/css"},
           {"a.html", "text/html"},             {"a.json", "application/json"},
           {"a.jsonld", "application/ld+json"}, {"a.svg", "image/svg+xml"},
           {"a.txt", "text/plain"},             {"a.ico", "image/vnd.microsoft.icon"},
           {"a.csv", "text/csv"},               {"a.rtf", "application/rtf"},
           {"a.mp4", "video/mp4"},              {"a.bin", "application/octet-stream"},
           {"x/APP.JS", "text/javascript"},     {"chunks/a.js.map", "text/html"},
           {"a.woff2", "text/html"},            {"palettes/12", "text/html"},
           {"dir.js/file", "text/html"},        {"", "text/html"},
       }) {
    EXPECT_EQ(extension_content_type(r.path), r.expected) << r.path;
  }
}

TEST(ContentTypeFor, SniffsFirstExceptForSvg) {
  // One body under two names: its bytes say "text/xml", and only the ".svg" path may override
  // that.
  const std::string xml = "<?xml version=\"1.0\"?><svg/>";
  EXPECT_EQ(content_type_for("logo.svg", bytes(xml)), "image/svg+xml");
  // There is no extension entry for "xml", so this result can only come from the bytes.
  EXPECT_EQ(content_type_for("logo.xml", bytes(xml)), "text/xml");
  // The bytes win over the extension: an HTML page answered at a script's address is still
  // labelled as HTML.
  EXPECT_EQ(content_type_for("missing.js", bytes("<!doctype html>")), "text/html");
  // These bytes match no signature, so the extension decides.
  EXPECT_EQ(content_type_for("app.js", bytes("export {}")), "text/javascript");
  // Without sniffing this would be "text/html", since "woff2" has no extension entry.
  EXPECT_EQ(content_type_for("font.woff2", bytes("wOF2\0\0"s)), "application/font-woff");
}

}  // namespace
}  // namespace pigmora::assets
