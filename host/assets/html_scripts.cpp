/*
 * Finds inline scripts in one forward pass over the page. The main loop jumps from "<" to "<",
 * skips comments and other markup, and hands each start tag to a small reader that reports its
 * name, whether it has a src attribute, and where it ends. For elements with text-only content it
 * then searches for the matching end tag, so markup inside them is not taken for tags. The results
 * are views into the caller's text, which must outlive them.
 */
#include "host/assets/html_scripts.h"

#include <array>
#include <string>

namespace pigmora::assets {

namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The word must already be lower-case, as only the text is folded. The position must not exceed
// the text's size, or the unsigned subtraction would wrap.
bool iequals_at(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(text[at + i]) != word[i]) return false;
  return true;
}

// Elements whose content the parser reads as text until their own end tag.
bool is_text_only(std::string_view name) {
  // Since noscript is in the list, a script inside it is not reported; browsers with scripting
  // enabled treat that content as text too.
  static constexpr std::array<std::string_view, 9> kNames = {"script",  "style",    "textarea", "title",   "xmp",
                                                             "iframe",  "noembed", "noframes", "noscript"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

// Position of "</name" followed by a space, "/" or ">", or the text's end.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    // The name comparison has to come first: once it succeeds, "after" is at most the text's size,
    // so html[after] is only read within bounds. In "</scripts" the character after the name is
    // "s", so the search goes on.
    if (iequals_at(html, at + 2, name) &&
        (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>'))
      return at;
  }
  return html.size();
}

struct StartTag {
  std::string name;
  bool hasSrc = false;
  std::size_t end = 0;  // just past ">"
};

// Expects "<" at the given position with a letter behind it. Tag and attribute names are
// lower-cased, so callers can compare them directly.
StartTag read_start_tag(std::string_view html, std::size_t at) {
  StartTag tag;
  std::size_t i = at + 1;
  while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>') tag.name += lower(html[i++]);
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size() || html[i] == '>') break;
    std::string attr;
    // The first character is taken without a test, so even a stray "=" starts a name and the outer
    // loop always advances.
    do {
      attr += lower(html[i++]);
    } while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=');
    // Only the whole name counts: "data-src" does not match, while a bare "src" without a value
    // does.
    if (attr == "src") tag.hasSrc = true;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        // A quoted value may contain ">", so it is skipped up to the same quote character. Without
        // a closing quote the tag takes up the rest of the text.
        const auto close = html.find(html[i], i + 1);
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
      }
    }
  }
  tag.end = i < html.size() ? i + 1 : html.size();
  return tag;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t lt = html.find('<', pos);
    if (lt == std::string_view::npos) break;
    if (html.compare(lt, 4, "<!--") == 0) {
      const auto end = html.find("-->", lt + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (lt + 1 >= html.size() || !is_alpha(html[lt + 1])) {
      // End tags, doctype and other markup: skip to its ">".
      const bool markup = lt + 1 < html.size() && (html[lt + 1] == '/' || html[lt + 1] == '!' || html[lt + 1] == '?');
      const auto gt = markup ? html.find('>', lt) : std::string_view::npos;
      // A "<" that starts no markup, as in "a < b", is plain text, so only that one character is
      // skipped.
      pos = markup ? (gt == std::string_view::npos ? html.size() : gt + 1) : lt + 1;
      continue;
    }
    StartTag tag = read_start_tag(html, lt);
    pos = tag.end;
    if (!is_text_only(tag.name)) continue;
    const std::size_t close = find_end_tag(html, pos, tag.name);
    if (tag.name == "script" && !tag.hasSrc) scripts.push_back(html.substr(pos, close - pos));
    // Scanning resumes at the end tag itself, which the next round skips as markup. For an
    // unclosed element this is the text's end, and the loop stops.
    pos = close;
  }
  return scripts;
}

}  // namespace pigmora::assets
