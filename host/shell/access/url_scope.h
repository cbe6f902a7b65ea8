// The URL test of the HTTP service: URL parsing in the manner of the WHATWG
// URL standard and URL patterns in the manner of the WHATWG URL Pattern
// standard (constructor strings such as "https://*" and "http://localhost:*").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/config/capability.h"

namespace pigmora::shell {

// An absolute URL split into the components URL patterns test. `protocol`
// has no ':', `search` no '?', `hash` no '#'; the host is lower-cased, IPv4
// addresses are in dotted decimal, a scheme's default port is "".
struct ParsedUrl {
  std::string protocol;
  std::string username;
  std::string password;
  std::string hostname;
  std::string port;
  std::string pathname;
  std::string search;
  std::string hash;
  bool hasAuthority = false;
  bool hasSearch = false;
  bool hasHash = false;

  // The serialised URL. This is the text to hand to an HTTP client, so that
  // what was tested and what is fetched cannot be read differently.
  std::string href() const;
};

std::optional<ParsedUrl> parse_url(std::string_view url);

// A URL pattern built from a constructor string. Supported pattern syntax:
// fixed text, '\' escapes, '*' (any text) and ":name" (one segment of the
// component). Groups, regular expressions and modifiers are not supported;
// such a pattern is invalid and matches nothing.
class UrlPattern {
 public:
  static UrlPattern parse(std::string_view constructorString);

  bool valid() const { return valid_; }
  bool matches(const ParsedUrl& url) const;
  bool matches(std::string_view url) const;

  // The component pattern texts, as the standard reports them.
  struct Texts {
    std::string protocol, username, password, hostname, port, pathname, search, hash;
  };
  const Texts& texts() const { return texts_; }

  struct Part {
    enum class Kind { fixed, any, segment } kind;
    std::string text;  // fixed text, or the delimiter a segment stops at
  };

 private:
  bool valid_ = false;
  Texts texts_;
  std::vector<Part> components_[8];
};

// Allow/deny entries of the form {"url": "<URL pattern>"}.
class UrlScope {
 public:
  explicit UrlScope(const config::ScopeSet& scope);

  // The serialised URL to fetch when `url` matches one allow pattern and no
  // deny pattern; nullopt otherwise (unparsable URLs included).
  std::optional<std::string> allowed_url(std::string_view url) const;
  bool allows(std::string_view url) const { return allowed_url(url).has_value(); }

 private:
  std::vector<UrlPattern> allow_;
  std::vector<UrlPattern> deny_;
};

std::string url_not_allowed_message(std::string_view url);

}  // namespace pigmora::shell
