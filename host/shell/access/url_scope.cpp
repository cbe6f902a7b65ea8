#include "host/shell/access/url_scope.h"

#include <array>
#include <cstdint>

namespace pigmora::shell {

namespace {

// ---------------------------------------------------------------- URL parsing

struct Scheme {
  std::string_view name;
  std::string_view defaultPort;
};
constexpr std::array<Scheme, 6> kSpecialSchemes{{
    {"ftp", "21"}, {"file", ""}, {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}}};

const Scheme* special_scheme(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = lower(c);
  return out;
}

// Percent-encode sets of the URL standard.
bool c0_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
bool fragment_set(unsigned char c) { return c0_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`'; }
bool query_set(unsigned char c) { return c0_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; }
bool special_query_set(unsigned char c) { return query_set(c) || c == '\''; }
bool path_set(unsigned char c) { return query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
bool userinfo_set(unsigned char c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}

using EncodeSet = bool (*)(unsigned char);

std::string encode(std::string_view s, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (set(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool forbidden_host_char(unsigned char c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool forbidden_domain_char(unsigned char c) {
  return forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7F;
}

std::vector<std::string_view> split_on(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// IPv4 number: decimal, 0x-hex or 0-octal; values above 2^32 are capped,
// which is enough to refuse them.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const int d = hex_value(c);
    if (d < 0 || d >= radix) return std::nullopt;
    value = std::min<std::uint64_t>(value * radix + d, std::uint64_t{1} << 33);
  }
  return value;
}

bool ends_in_number(std::string_view host) {
  auto parts = split_on(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const auto last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_on(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// IPv6 literals are checked and lower-cased, not re-compressed.
std::optional<std::string> parse_ipv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return std::nullopt;
  for (char c : host.substr(1, host.size() - 2)) {
    if (hex_value(c) < 0 && c != ':' && c != '.') return std::nullopt;
  }
  if (host.find(':') == std::string_view::npos) return std::nullopt;
  return lowered(host);
}

// Hosts are compared as written apart from ASCII case: there is no IDNA
// mapping, so a non-ASCII host can only equal a pattern written the same way.
std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (input.starts_with('[')) return parse_ipv6(input);
  if (!special) {
    for (unsigned char c : input) {
      if (forbidden_host_char(c)) return std::nullopt;
    }
    return encode(input, c0_set);
  }
  const auto domain = lowered(percent_decode(input));
  if (domain.empty()) return std::nullopt;
  for (unsigned char c : domain) {
    if (forbidden_domain_char(c)) return std::nullopt;
  }
  if (ends_in_number(domain)) return parse_ipv4(domain);
  return domain;
}

std::optional<std::string> parse_port(std::string_view digits, const Scheme* scheme) {
  if (digits.empty()) return std::string();
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 65535) return std::nullopt;
  }
  auto port = std::to_string(value);
  if (scheme != nullptr && port == scheme->defaultPort) return std::string();
  return port;
}

bool single_dot(std::string_view s) { return s == "." || lowered(s) == "%2e"; }
bool double_dot(std::string_view s) {
  const auto l = lowered(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Path after its leading separator: dot segments resolved, segments encoded.
std::string parse_path(std::string_view path, bool special, EncodeSet set) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && path[end] != '/' && !(special && path[end] == '\\')) ++end;
    const bool last = end >= path.size();
    const auto segment = path.substr(start, end - start);
    if (double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(encode(segment, set));
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out;
}

// ------------------------------------------------------------- URL patterns

using Part = UrlPattern::Part;

enum Component { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash };

bool match_parts(const std::vector<Part>& parts, std::string_view s) {
  const std::size_t n = s.size();
  std::vector<char> reach(n + 1, 0), next(n + 1, 0);
  reach[0] = 1;
  for (const auto& part : parts) {
    std::fill(next.begin(), next.end(), 0);
    switch (part.kind) {
      case Part::Kind::fixed:
        for (std::size_t j = 0; j + part.text.size() <= n; ++j) {
          if (reach[j] && s.compare(j, part.text.size(), part.text) == 0) next[j + part.text.size()] = 1;
        }
        break;
      case Part::Kind::any: {
        char seen = 0;
        for (std::size_t k = 0; k <= n; ++k) next[k] = seen = static_cast<char>(seen | reach[k]);
        break;
      }
      case Part::Kind::segment: {
        // One or more characters, none of them the delimiter.
        bool active = false;
        for (std::size_t k = 0; k < n; ++k) {
          active = active || reach[k];
          if (!part.text.empty() && s[k] == part.text[0]) {
            active = false;
          } else if (active) {
            next[k + 1] = 1;
          }
        }
        break;
      }
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}

struct Token {
  enum class Type { chr, escaped, any, name } type;
  std::string value;
};

bool name_start(unsigned char c) { return is_alpha(c) || c == '_' || c == '$'; }
bool name_char(unsigned char c) { return name_start(c) || is_digit(c); }

std::optional<std::vector<Token>> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool afterWildcard = !tokens.empty() && (tokens.back().type == Token::Type::any ||
                                                   tokens.back().type == Token::Type::name);
    if (c == '(' || c == ')' || c == '{' || c == '}' || c == '+') return std::nullopt;
    if (c == '?' && afterWildcard) return std::nullopt;  // a modifier
    if (c == '*') {
      tokens.push_back({Token::Type::any, "*"});
    } else if (c == '\\') {
      if (i + 1 >= s.size()) return std::nullopt;
      tokens.push_back({Token::Type::escaped, std::string(1, s[++i])});
    } else if (c == ':' && i + 1 < s.size() && name_start(s[i + 1])) {
      std::size_t end = i + 1;
      while (end < s.size() && name_char(s[end])) ++end;
      tokens.push_back({Token::Type::name, std::string(s.substr(i + 1, end - i - 1))});
      i = end - 1;
    } else {
      tokens.push_back({Token::Type::chr, std::string(1, c)});
    }
  }
  return tokens;
}

bool is_chr(const std::vector<Token>& t, std::size_t i, char c) {
  return i < t.size() && t[i].type == Token::Type::chr && t[i].value[0] == c;
}

std::vector<Token> slice(const std::vector<Token>& t, std::size_t from, std::size_t to) {
  return {t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::vector<Token> wildcard() { return {Token{Token::Type::any, "*"}}; }

// Fixed runs of one component, canonicalised like the matching part of a URL.
std::optional<std::string> canonical_fixed(Component c, std::string_view text, bool special,
                                           bool wholeComponent) {
  switch (c) {
    case kProtocol: {
      for (unsigned char ch : text) {
        if (!is_alpha(ch) && !is_digit(ch) && ch != '-' && ch != '.') return std::nullopt;
      }
      return lowered(text);
    }
    case kUsername:
    case kPassword:
      return encode(text, userinfo_set);
    case kHostname: {
      if (text.starts_with('[')) return parse_ipv6(text);
      if (wholeComponent) return text.empty() ? std::string() : parse_host(text, special);
      for (unsigned char ch : text) {
        if (special ? forbidden_domain_char(ch) : forbidden_host_char(ch)) return std::nullopt;
      }
      return lowered(text);
    }
    case kPort:
      return parse_port(text, nullptr);
    case kPathname:
      if (special && wholeComponent && text.starts_with('/')) return parse_path(text.substr(1), true, path_set);
      return encode(text, special ? path_set : c0_set);
    case kSearch:
      return encode(text, special ? special_query_set : query_set);
    case kHash:
      return encode(text, fragment_set);
  }
  return std::nullopt;
}

std::string escape_pattern_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::vector<Part>> compile_component(Component c, const std::vector<Token>& tokens,
                                                   bool special, std::string& text) {
  const bool wholeFixed = [&] {
    for (const auto& t : tokens) {
      if (t.type == Token::Type::any || t.type == Token::Type::name) return false;
    }
    return true;
  }();
  std::string delimiter = c == kHostname ? "." : (c == kPathname && special ? "/" : "");

  std::vector<Part> parts;
  std::string fixed;
  text.clear();
  auto flush = [&]() -> bool {
    if (fixed.empty() && !(wholeFixed && parts.empty())) return true;
    auto canonical = canonical_fixed(c, fixed, special, wholeFixed);
    if (!canonical) return false;
    text += escape_pattern_text(*canonical);
    if (!canonical->empty()) parts.push_back({Part::Kind::fixed, std::move(*canonical)});
    fixed.clear();
    return true;
  };
  for (const auto& t : tokens) {
    switch (t.type) {
      case Token::Type::chr:
        // A bare ':' lacks its name, a bare '?' is a stray modifier.
        if (t.value == ":" || t.value == "?") return std::nullopt;
        fixed += t.value;
        break;
      case Token::Type::escaped:
        fixed += t.value;
        break;
      case Token::Type::any:
        if (!flush()) return std::nullopt;
        parts.push_back({Part::Kind::any, ""});
        text += "*";
        break;
      case Token::Type::name:
        if (!flush()) return std::nullopt;
        parts.push_back({Part::Kind::segment, delimiter});
        text += ":" + t.value;
        break;
    }
  }
  if (!flush()) return std::nullopt;
  return parts;
}

bool protocol_is_special(const std::vector<Part>& protocol) {
  for (const auto& s : kSpecialSchemes) {
    if (match_parts(protocol, s.name)) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------- ParsedUrl

std::optional<ParsedUrl> parse_url(std::string_view input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string s;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') s += c;
  }

  if (s.empty() || !is_alpha(s[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < s.size() && (is_alpha(s[colon]) || is_digit(s[colon]) || s[colon] == '+' ||
                              s[colon] == '-' || s[colon] == '.')) {
    ++colon;
  }
  if (colon >= s.size() || s[colon] != ':') return std::nullopt;

  ParsedUrl url;
  url.protocol = lowered(std::string_view(s).substr(0, colon));
  const Scheme* scheme = special_scheme(url.protocol);
  const bool special = scheme != nullptr;
  std::string_view rest = std::string_view(s).substr(colon + 1);

  auto is_separator = [&](char c) { return c == '/' || (special && c == '\\'); };

  if (special || rest.starts_with("//")) {
    // Special schemes take any run of slashes (either kind) before the host.
    if (special) {
      while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    } else {
      rest.remove_prefix(2);
    }
    url.hasAuthority = true;
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);

    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      const auto userinfo = authority.substr(0, at);
      const auto split = userinfo.find(':');
      url.username = encode(userinfo.substr(0, split), userinfo_set);
      if (split != std::string_view::npos) url.password = encode(userinfo.substr(split + 1), userinfo_set);
      authority.remove_prefix(at + 1);
      if (authority.empty()) return std::nullopt;
    }
    std::string_view host = authority;
    std::optional<std::string_view> port;
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      const auto after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else if (const auto p = authority.find(':'); p != std::string_view::npos) {
      host = authority.substr(0, p);
      port = authority.substr(p + 1);
    }
    if (host.empty()) {
      if (special && url.protocol != "file") return std::nullopt;
    } else {
      auto h = parse_host(host, special);
      if (!h) return std::nullopt;
      url.hostname = std::move(*h);
    }
    if (port) {
      auto p = parse_port(*port, scheme);
      if (!p) return std::nullopt;
      url.port = std::move(*p);
    }
  }

  std::size_t pathEnd = 0;
  while (pathEnd < rest.size() && rest[pathEnd] != '?' && rest[pathEnd] != '#') ++pathEnd;
  std::string_view path = rest.substr(0, pathEnd);
  rest.remove_prefix(pathEnd);
  if (url.hasAuthority) {
    if (!path.empty() && is_separator(path.front())) path.remove_prefix(1);
    if (special || !path.empty()) url.pathname = parse_path(path, special, path_set);
  } else {
    url.pathname = encode(path, c0_set);  // opaque path
  }

  if (rest.starts_with('?')) {
    const auto hashAt = rest.find('#');
    url.hasSearch = true;
    url.search = encode(rest.substr(1, hashAt == std::string_view::npos ? std::string_view::npos : hashAt - 1),
                        special ? special_query_set : query_set);
    rest.remove_prefix(hashAt == std::string_view::npos ? rest.size() : hashAt);
  }
  if (rest.starts_with('#')) {
    url.hasHash = true;
    url.hash = encode(rest.substr(1), fragment_set);
  }
  return url;
}

std::string ParsedUrl::href() const {
  std::string out = protocol + ":";
  if (hasAuthority) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += hostname;
    if (!port.empty()) out += ":" + port;
  }
  out += pathname;
  if (hasSearch) out += "?" + search;
  if (hasHash) out += "#" + hash;
  return out;
}

// ------------------------------------------------------------------ UrlPattern

UrlPattern UrlPattern::parse(std::string_view constructorString) {
  UrlPattern pattern;
  const auto maybeTokens = tokenize(constructorString);
  if (!maybeTokens) return pattern;
  const auto& t = *maybeTokens;

  // The protocol ends at the first plain ':'; a '/', '?' or '#' before it
  // makes the string relative, which needs a base URL this matcher has not.
  std::size_t colon = 0;
  while (colon < t.size() && !is_chr(t, colon, ':')) {
    if (is_chr(t, colon, '/') || is_chr(t, colon, '?') || is_chr(t, colon, '#')) return pattern;
    ++colon;
  }
  if (colon >= t.size()) return pattern;

  std::optional<std::vector<Token>> comp[8];
  comp[kProtocol] = slice(t, 0, colon);
  std::size_t i = colon + 1;
  const bool authority = is_chr(t, i, '/') && is_chr(t, i + 1, '/');
  if (authority) {
    i += 2;
    std::size_t end = i;
    while (end < t.size() && !is_chr(t, end, '/') && !is_chr(t, end, '?') && !is_chr(t, end, '#')) ++end;
    std::size_t hostStart = i;
    for (std::size_t k = i; k < end; ++k) {
      if (!is_chr(t, k, '@')) continue;
      std::size_t split = i;
      while (split < k && !is_chr(t, split, ':')) ++split;
      comp[kUsername] = slice(t, i, split);
      if (split < k) comp[kPassword] = slice(t, split + 1, k);
      hostStart = k + 1;
      break;
    }
    int brackets = 0;
    std::size_t portAt = end;
    for (std::size_t k = hostStart; k < end; ++k) {
      if (is_chr(t, k, '[')) ++brackets;
      if (is_chr(t, k, ']')) --brackets;
      if (brackets == 0 && is_chr(t, k, ':')) {
        portAt = k;
        break;
      }
    }
    comp[kHostname] = slice(t, hostStart, portAt);
    comp[kPort] = portAt < end ? slice(t, portAt + 1, end) : std::vector<Token>{};
    i = end;
  } else {
    comp[kHostname] = std::vector<Token>{};
    comp[kPort] = std::vector<Token>{};
  }

  std::size_t pathEnd = i;
  while (pathEnd < t.size() && !is_chr(t, pathEnd, '?') && !is_chr(t, pathEnd, '#')) ++pathEnd;
  if (pathEnd > i) comp[kPathname] = slice(t, i, pathEnd);
  i = pathEnd;

  std::vector<Part> protocolParts;
  std::string protocolText;
  if (auto p = compile_component(kProtocol, *comp[kProtocol], false, protocolText)) {
    protocolParts = std::move(*p);
  } else {
    return pattern;
  }
  const bool special = protocol_is_special(protocolParts);
  const std::vector<Token> emptyPath =
      special ? std::vector<Token>{Token{Token::Type::chr, "/"}} : std::vector<Token>{};

  if (is_chr(t, i, '?')) {
    std::size_t end = i + 1;
    while (end < t.size() && !is_chr(t, end, '#')) ++end;
    comp[kSearch] = slice(t, i + 1, end);
    if (!comp[kPathname]) comp[kPathname] = emptyPath;
    i = end;
  }
  if (is_chr(t, i, '#')) {
    comp[kHash] = slice(t, i + 1, t.size());
    if (!comp[kSearch]) comp[kSearch] = std::vector<Token>{};
    if (!comp[kPathname]) comp[kPathname] = emptyPath;
  }

  std::string* texts[8] = {&pattern.texts_.protocol, &pattern.texts_.username, &pattern.texts_.password,
                           &pattern.texts_.hostname, &pattern.texts_.port,     &pattern.texts_.pathname,
                           &pattern.texts_.search,   &pattern.texts_.hash};
  pattern.components_[kProtocol] = std::move(protocolParts);
  *texts[kProtocol] = protocolText;
  for (int c = kUsername; c <= kHash; ++c) {
    const auto tokens = comp[c] ? *comp[c] : wildcard();
    auto parts = compile_component(static_cast<Component>(c), tokens, special, *texts[c]);
    if (!parts) return pattern;
    pattern.components_[c] = std::move(*parts);
  }

  // A scheme's default port written out is the same as no port.
  const auto& proto = pattern.components_[kProtocol];
  const auto& port = pattern.components_[kPort];
  if (proto.size() == 1 && proto[0].kind == Part::Kind::fixed && port.size() == 1 &&
      port[0].kind == Part::Kind::fixed) {
    if (const auto* s = special_scheme(proto[0].text); s != nullptr && s->defaultPort == port[0].text) {
      pattern.components_[kPort].clear();
      pattern.texts_.port.clear();
    }
  }
  pattern.valid_ = true;
  return pattern;
}

bool UrlPattern::matches(const ParsedUrl& url) const {
  if (!valid_) return false;
  const std::string* values[8] = {&url.protocol, &url.username, &url.password, &url.hostname,
                                  &url.port,     &url.pathname, &url.search,   &url.hash};
  for (int c = 0; c < 8; ++c) {
    if (!match_parts(components_[c], *values[c])) return false;
  }
  return true;
}

bool UrlPattern::matches(std::string_view url) const {
  const auto parsed = parse_url(url);
  return parsed && matches(*parsed);
}

// -------------------------------------------------------------------- UrlScope

namespace {
void add_patterns(const std::vector<nlohmann::json>& entries, std::vector<UrlPattern>& into) {
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("url");
    if (it == entry.end() || !it->is_string()) continue;
    into.push_back(UrlPattern::parse(it->get_ref<const std::string&>()));
  }
}
}  // namespace

UrlScope::UrlScope(const config::ScopeSet& scope) {
  add_patterns(scope.allow, allow_);
  add_patterns(scope.deny, deny_);
}

std::optional<std::string> UrlScope::allowed_url(std::string_view url) const {
  const auto parsed = parse_url(url);
  if (!parsed) return std::nullopt;
  for (const auto& p : deny_) {
    if (p.matches(*parsed)) return std::nullopt;
  }
  for (const auto& p : allow_) {
    if (p.matches(*parsed)) return parsed->href();
  }
  return std::nullopt;
}

std::string url_not_allowed_message(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

}  // namespace pigmora::shell
