/*
 * Picks a response's content type from its leading bytes and, when they match nothing, from the
 * extension of the requested path. content_type_for joins the two steps and skips the first for
 * ".svg" paths. The extension step has a default, so a type always comes back. The returned views
 * point at string literals and never at the arguments, so they outlive the body and the path.
 */
#include "host/assets/content_type.h"

#include <array>
#include <string>

namespace pigmora::assets {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale and bytes above 0x7F stay
// as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// substr cuts the length to what is there, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Markup that opens an HTML document: case-insensitive, then a space or ">".
bool looks_like_html(std::string_view text) {
  static constexpr std::array<std::string_view, 17> kOpeners = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV",  "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",     "<BODY",   "<BR",   "<P",    "<!--"};
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start])) ++start;
  text.remove_prefix(start);
  for (std::string_view opener : kOpeners) {
    // At least one byte must follow the opener, so a body of just "<html" is not recognised. That
    // next byte also keeps "<B" from matching "<BODY>", which is left to its own entry.
    if (text.size() <= opener.size() || !iequals(text.substr(0, opener.size()), opener)) continue;
    // A comment opener may be followed by any byte; the tags need a space or ">", so "<htmlx>" and
    // a tag followed by a line break are both refused.
    if (opener == "<!--" || text[opener.size()] == ' ' || text[opener.size()] == '>') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body) {
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  using namespace std::string_view_literals;
  if (looks_like_html(text)) return "text/html";
  if (starts_with(text, "<?xml")) return "text/xml";
  if (starts_with(text, "%PDF-")) return "application/pdf";
  if (starts_with(text, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (starts_with(text, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with(text, "GIF87a") || starts_with(text, "GIF89a")) return "image/gif";
  // The sv suffix is essential where a signature contains zero bytes. Without it the view would
  // end at the first zero, here leaving an empty prefix that matches every body.
  if (starts_with(text, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped. The six characters from
  // offset 8 need 14 bytes in all.
  if (text.size() >= 14 && starts_with(text, "RIFF") && text.substr(8, 6) == "WEBPVP") return "image/webp";
  if (starts_with(text, "wOFF") || starts_with(text, "wOF2")) return "application/font-woff";
  if (starts_with(text, "\x00\x01\x00\x00"sv)) return "font/ttf";
  if (starts_with(text, "OTTO")) return "font/otf";
  // The literal is split because "a" is a hex digit, and "\x00asm" would read it as part of the
  // escape.
  if (starts_with(text, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with(text, "PK\x03\x04"sv)) return "application/zip";
  if (starts_with(text, "\x1F\x8B\x08"sv)) return "application/gzip";
  return std::nullopt;
}

std::string_view extension_content_type(std::string_view path) {
  struct Row {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Row, 16> kTypes = {{
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"html", "text/html"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"ico", "image/vnd.microsoft.icon"},
      {"csv", "text/csv"},
      {"rtf", "application/rtf"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
  }};
  // Cutting to the last segment first keeps a dot in a folder name out of it: "dir.js/file" gives
  // "file", which has no extension and becomes "text/html".
  std::string_view segment = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const auto dot = segment.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Only the part after the last dot counts, so "chunks/a.js.map" looks up "map", finds no row and
  // gets the default.
  std::string_view ext = segment.substr(dot + 1);
  for (const Row& row : kTypes)
    if (iequals(row.ext, ext)) return row.type;
  return "text/html";
}

std::string_view content_type_for(std::string_view requestedPath, std::span<const std::uint8_t> body) {
  // An SVG that starts with an XML declaration would be sniffed as "text/xml", so these paths go
  // straight to the extension. The test ignores case.
  const bool svg = requestedPath.size() >= 4 && iequals(requestedPath.substr(requestedPath.size() - 4), ".svg");
  if (!svg) {
    if (auto sniffed = sniff_content_type(body)) return *sniffed;
  }
  return extension_content_type(requestedPath);
}

}  // namespace pigmora::assets
