#include "host/shell/access/url_scope.h"

#include <gtest/gtest.h>

#include <array>

namespace pigmora::shell {
namespace {

TEST(ParseUrl, SerialisesTheCanonicalForm) {
  const std::pair<std::string_view, std::string_view> table[] = {
      {"HTTP://EXAMPLE.com:80/a/./b/../c?q=1 2#f g", "http://example.com/a/c?q=1%202#f%20g"},
      {"https://example.com", "https://example.com/"},
      {"https://example.com:443/x", "https://example.com/x"},
      {"https://example.com:0443/x", "https://example.com/x"},
      {"https://example.com:8443", "https://example.com:8443/"},
      {"http://localhost\\@evil.com/", "http://localhost/@evil.com/"},
      {"https://user:p@ss@host/", "https://user:p%40ss@host/"},
      {"https://:pw@host/", "https://:pw@host/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"http://[FE80::1]/", "http://[fe80::1]/"},
      {"https://0x7f.0.0.1/", "https://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.1/", "http://127.0.0.1/"},
      {"http://example.com./", "http://example.com./"},
      {"http://%6Cocalhost/", "http://localhost/"},
      {"https:example.com/a", "https://example.com/a"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"  https://exa\tmple.com/\n ", "https://example.com/"},
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/%2e%2E/x", "http://h/x"},
      {"http://h/a/..", "http://h/"},
      {"http://h/?", "http://h/?"},
      {"http://h/#", "http://h/#"},
      {"http://h/?a'b", "http://h/?a%27b"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"foo://Host/a\\b", "foo://Host/a\\b"},
      {"foo://", "foo://"},
  };
  for (const auto& [input, href] : table) {
    const auto url = parse_url(input);
    ASSERT_TRUE(url.has_value()) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

TEST(ParseUrl, RefusesWhatIsNoAbsoluteUrl) {
  for (std::string_view bad : {"", "nonsense", "://x", "1http://x/", "http:///", "http://", "http://u@/",
                               "http://ex ample.com/", "http://a<b/", "http://a%20b/", "http://a%/",
                               "http://h:65536/", "http://h:8o/", "http://256.0.0.1/", "http://1.2.3.4.5/",
                               "http://0x100000000/", "http://[::1/", "http://[::g]/", "http://[::1]x/"}) {
    EXPECT_FALSE(parse_url(bad).has_value()) << bad;
  }
}

TEST(ParseUrl, SplitsTheComponents) {
  const auto url = parse_url("https://u:p@Example.COM:8443/a/b?x=1#top");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->protocol, "https");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->hostname, "example.com");
  EXPECT_EQ(url->port, "8443");
  EXPECT_EQ(url->pathname, "/a/b");
  EXPECT_EQ(url->search, "x=1");
  EXPECT_EQ(url->hash, "top");
}

using Texts = std::array<std::string, 8>;

Texts texts_of(const UrlPattern& p) {
  const auto& t = p.texts();
  return {t.protocol, t.username, t.password, t.hostname, t.port, t.pathname, t.search, t.hash};
}

TEST(UrlPattern, ParsesConstructorStringsIntoComponents) {
  const std::pair<std::string_view, Texts> table[] = {
      {"https://*", {"https", "*", "*", "*", "", "*", "*", "*"}},
      {"http://localhost:*", {"http", "*", "*", "localhost", "*", "*", "*", "*"}},
      {"https://example.com", {"https", "*", "*", "example.com", "", "*", "*", "*"}},
      {"https://example.com/books/:id", {"https", "*", "*", "example.com", "", "/books/:id", "*", "*"}},
      {"https://*:443", {"https", "*", "*", "*", "", "*", "*", "*"}},
      {"https://*:*", {"https", "*", "*", "*", "*", "*", "*", "*"}},
      {"http://LocalHost:80/a b", {"http", "*", "*", "localhost", "", "/a%20b", "*", "*"}},
      {"https://example.com?x", {"https", "*", "*", "example.com", "", "/", "x", "*"}},
      {"https://example.com#h", {"https", "*", "*", "example.com", "", "/", "", "h"}},
      {"file:///x", {"file", "*", "*", "", "", "/x", "*", "*"}},
      {"mailto:*", {"mailto", "*", "*", "", "", "*", "*", "*"}},
      {"https://*/*", {"https", "*", "*", "*", "", "/*", "*", "*"}},
      {"https://user@host", {"https", "user", "*", "host", "", "*", "*", "*"}},
      {"https://u:p@host", {"https", "u:p", "*", "host", "", "*", "*", "*"}},
      {"https://h:08080", {"https", "*", "*", "h", "8080", "*", "*", "*"}},
      {"https://*.example.com", {"https", "*", "*", "*.example.com", "", "*", "*", "*"}},
      {"https://h/a/../b", {"https", "*", "*", "h", "", "/b", "*", "*"}},
      {"https://h/%2e%2e/x", {"https", "*", "*", "h", "", "/x", "*", "*"}},
      {"HTTPS://h", {"https", "*", "*", "h", "", "*", "*", "*"}},
      {"https://h/a\\:b", {"https", "*", "*", "h", "", "/a\\:b", "*", "*"}},
  };
  for (const auto& [input, expected] : table) {
    const auto p = UrlPattern::parse(input);
    ASSERT_TRUE(p.valid()) << input;
    EXPECT_EQ(texts_of(p), expected) << input;
  }
}

TEST(UrlPattern, RefusesWhatItCannotParse) {
  for (std::string_view bad : {"", "*", "/relative", "data:foo", "https:foo", "https://h:99999", "https://[::1]:*",
                               "https://*/(\\d+)", "https://{a,b}.com", "https://*?", "https://h/:id+",
                               "https://h/a+b", "https://h\\"}) {
    const auto p = UrlPattern::parse(bad);
    EXPECT_FALSE(p.valid()) << bad;
    EXPECT_FALSE(p.matches("https://h/")) << bad;
  }
}

TEST(UrlPattern, MatchesUrls) {
  struct Case {
    std::string_view pattern, url;
    bool match;
  };
  const Case table[] = {
      {"http://localhost:*", "http://localhost/", true},
      {"http://localhost:*", "http://localhost:8080/x?y#z", true},
      {"http://localhost:*", "http://user:pw@localhost:1/", true},
      {"http://localhost:*", "http://localhost:0/", true},
      {"http://localhost:*", "http://localhost:65535/", true},
      {"http://localhost:*", "http://localhost:65536/", false},
      {"http://localhost:*", "http://localhost:x/", false},
      {"http://localhost:*", "http://localhost:8080@evil.com/", false},
      {"http://localhost:*", "http://localhost.evil.com/", false},
      {"http://localhost:*", "http://LOCALHOST./", false},
      {"http://localhost:*", "http://127.0.0.1/", false},
      {"http://localhost:*", "http:\\\\localhost\\a", true},
      {"http://localhost:*", " http://localhost/ ", true},
      {"http://localhost:*", "http://loc\talhost/", true},
      {"http://localhost:*", "http://%6cocalhost/", true},
      {"http://localhost:*", "http://localhost:8080#x", true},
      {"http://localhost:*", "ftp://localhost/", false},
      {"http://localhost:*", "https://localhost/", false},
      {"http://localhost:*", "http://0x7f.1/", false},
      {"https://*", "https://a.b/", true},
      {"https://*", "HTTPS://X.Y/p", true},
      {"https://*", "https://x.y:443/", true},
      {"https://*", "https://x.y:8443/", false},  // "https://*" keeps the default port
      {"https://*", "https://u:p@x.y/", true},
      {"https://*", "https:x.y/", true},
      {"https://*", "https://[::1]/", true},
      {"https://*", "https://xn--nxasmq6b.com/", true},
      {"https://*", "http://a.b/", false},
      {"https://*", "wss://a.b/", false},
      {"https://*:*", "https://x.y:8443/", true},
      {"https://*.example.com", "https://a.example.com/", true},
      {"https://*.example.com", "https://a.b.example.com/", true},
      {"https://*.example.com", "https://example.com/", false},
      {"https://:sub.example.com", "https://a.example.com/", true},
      {"https://:sub.example.com", "https://a.b.example.com/", false},
      {"https://h/a/*", "https://h/a/../b", false},
      {"https://h/b", "https://h/a/../b", true},
      {"https://h/b", "https://h/a/%2e%2e/b", true},
      {"https://h/books/:id", "https://h/books/12", true},
      {"https://h/books/:id", "https://h/books/12/x", false},
      {"https://h/books/:id", "https://h/books/", false},
      {"http://127.0.0.1:*", "http://0x7f.1/", true},
      {"http://127.0.0.1:*", "http://2130706433/", true},
      {"https://example.com?x", "https://example.com/?x", true},
      {"https://example.com?x", "https://example.com/p?x", false},
      {"https://example.com#h", "https://example.com/#h", true},
      {"https://example.com#h", "https://example.com/?q#h", false},
      {"mailto:*", "mailto:a@b.c", true},
      {"https://*", "not a url", false},
  };
  for (const auto& c : table) {
    EXPECT_EQ(UrlPattern::parse(c.pattern).matches(c.url), c.match) << c.pattern << " ~ " << c.url;
  }
}

config::ScopeSet url_scope(std::initializer_list<const char*> allow, std::initializer_list<const char*> deny = {}) {
  config::ScopeSet s;
  for (const char* u : allow) s.allow.push_back({{"url", u}});
  for (const char* u : deny) s.deny.push_back({{"url", u}});
  return s;
}

TEST(UrlScope, AllowsOneAllowPatternAndNoDenyPattern) {
  const UrlScope scope(url_scope({"https://*", "http://localhost:*"}, {"https://blocked.example/*"}));
  EXPECT_EQ(scope.allowed_url("https://example.com/palette.json"), "https://example.com/palette.json");
  EXPECT_EQ(scope.allowed_url("http://localhost:5173/api"), "http://localhost:5173/api");
  EXPECT_FALSE(scope.allows("http://example.com/"));
  EXPECT_FALSE(scope.allows("http://192.168.1.10:8080/"));
  EXPECT_FALSE(scope.allows("https://blocked.example/x"));
  EXPECT_FALSE(scope.allows("file:///etc/passwd"));
  EXPECT_FALSE(scope.allows("http://localhost:8080@evil.com/"));
  // What passes is handed on in the form that was tested.
  EXPECT_EQ(scope.allowed_url("http://localhost\\@evil.com/"), "http://localhost/@evil.com/");
  EXPECT_EQ(scope.allowed_url("HTTP://LOCALHOST:80/A"), "http://localhost/A");
}

TEST(UrlScope, AllowsNothingWithoutAllowEntries) {
  EXPECT_FALSE(UrlScope(config::ScopeSet{}).allows("https://example.com/"));
  config::ScopeSet odd;
  odd.allow = {nlohmann::json("https://*"), nlohmann::json{{"path", "https://*"}}};
  EXPECT_FALSE(UrlScope(odd).allows("https://example.com/"));
}

TEST(UrlScope, HandlesVeryLongUrls) {
  const UrlScope scope(url_scope({"https://*", "http://localhost:*"}));
  const std::string path(1 << 20, 'a');
  EXPECT_TRUE(scope.allows("https://example.com/" + path));
  EXPECT_FALSE(scope.allows("http://example.com/" + path));
  EXPECT_FALSE(scope.allows("http://" + path + ".localhost/"));
}

TEST(UrlNotAllowedMessage, NamesTheUrlAsGiven) {
  EXPECT_EQ(url_not_allowed_message("http://example.com"),
            "url not allowed on the configured scope: http://example.com");
}

}  // namespace
}  // namespace pigmora::shell
