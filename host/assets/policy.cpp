// The page policy: the configured text plus this page's nonces and hashes.
#include <string>
#include <vector>

#include "host/assets/asset_table.h"

namespace pigmora::assets {

namespace {

// One policy directive with its words in written order, which is also the order in which they are
// put out again.
struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// Segments without words are dropped, so "a b;; c;" gives two directives: "a" with source "b", and
// "c" with none.
std::vector<Directive> parse(std::string_view text) {
  std::vector<Directive> out;
  while (true) {
    const auto end = text.find(';');
    auto parts = words(text.substr(0, end));
    if (!parts.empty()) {
      Directive d{std::move(parts.front()), {}};
      d.sources.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
      out.push_back(std::move(d));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// One fresh number per occurrence, in page order.
std::vector<std::uint64_t> replace_tokens(std::string& page, std::string_view token, const NonceSource& nonce) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = page.find(token);
  // Returning here leaves the page untouched and draws no number.
  if (at == std::string::npos) return numbers;
  std::string out;
  out.reserve(page.size());
  std::size_t from = 0;
  // The search runs over the original page and resumes behind the last token, so inserted digits
  // are never scanned. "from" marks the start of the text not yet copied.
  for (; at != std::string::npos; at = page.find(token, from)) {
    const std::uint64_t n = nonce();
    numbers.push_back(n);
    out.append(page, from, at - from);
    out += std::to_string(n);
    from = at + token.size();
  }
  out.append(page, from, std::string::npos);
  page = std::move(out);
  return numbers;
}

void add_sources(std::vector<Directive>& directives, std::string_view name, const std::vector<std::uint64_t>& numbers,
                 const std::vector<ScriptHash>& hashes, HashKind kind) {
  bool anyHash = false;
  for (const ScriptHash& h : hashes) anyHash = anyHash || h.kind == kind;
  // With nothing to add, the directive is neither created nor changed. An added script-src would
  // replace default-src as the rule for scripts, so it must not appear without need.
  if (numbers.empty() && !anyHash) return;

  Directive* target = nullptr;
  for (Directive& d : directives) {
    // Browsers honour only the first directive of a name.
    if (iequals(d.name, name)) {
      target = &d;
      break;
    }
  }
  // The new directive goes to the end. The pointer comes from emplace_back itself, because growing
  // the vector may move the directives.
  if (!target) target = &directives.emplace_back(Directive{std::string(name), {}});

  auto& sources = target->sources;
  bool hasSelf = false;
  for (const std::string& s : sources) hasSelf = hasSelf || iequals(s, "'self'");
  // A directive created above starts with no sources, so without this the site's own files would
  // be blocked as soon as a nonce or hash is listed.
  if (!hasSelf) sources.emplace_back("'self'");
  for (std::uint64_t n : numbers) sources.push_back("'nonce-" + std::to_string(n) + "'");
  for (const ScriptHash& h : hashes)
    if (h.kind == kind) sources.emplace_back(h.source);
}

}  // namespace

// Rewrites the page in place and returns the header that belongs to it. The two must be sent
// together, since the header names the numbers just written into this page.
std::string compose_policy(std::string_view policyText, std::string& pageText, const std::vector<ScriptHash>& hashes,
                           const NonceSource& nonce) {
  auto directives = parse(policyText);
  // Scripts are handled before styles, so their numbers are drawn first and a missing script-src
  // is appended ahead of a missing style-src.
  const auto scriptNonces = replace_tokens(pageText, kScriptNoncePlaceholder, nonce);
  add_sources(directives, "script-src", scriptNonces, hashes, HashKind::Script);
  const auto styleNonces = replace_tokens(pageText, kStyleNoncePlaceholder, nonce);
  add_sources(directives, "style-src", styleNonces, hashes, HashKind::Style);

  std::string header;
  // Rebuilding from words normalises the spacing: one space between words, "; " between directives
  // and no trailing semicolon.
  for (const Directive& d : directives) {
    if (!header.empty()) header += "; ";
    header += d.name;
    for (const std::string& s : d.sources) {
      header += ' ';
      header += s;
    }
  }
  return header;
}

}  // namespace pigmora::assets
