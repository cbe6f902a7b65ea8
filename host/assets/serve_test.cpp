/*
 * Checks serve_asset from request address to status, headers and body, mostly against the embedded
 * fixture table, whose pages are compared with the fixture files on disk. Two tests build small
 * tables in memory instead, for content the fixture does not have. Requests that must not need a
 * nonce pass never as the source, which turns a draw into a failure. The debug log is shared state
 * of the process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "host/assets/asset_table.h"
#include "host/assets/embed.h"

namespace pigmora::assets {
namespace {

constexpr std::string_view kOrigin = "pigmo://localhost";
constexpr std::string_view kPolicy =
    "default-src 'self' pigmo: asset:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'";

// Keys start with "/", which is cut off because joining an absolute path would replace the fixture
// directory. Binary mode keeps the bytes as they are; a missing file reads as an empty string.
std::string read_fixture(std::string_view key) {
  std::ifstream in(std::filesystem::path(PIGMORA_ASSETS_FIXTURE_DIR) / std::filesystem::path(key.substr(1)),
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::optional<std::string> header(const AssetResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return std::nullopt;
}

std::uint64_t never() {
  ADD_FAILURE() << "nonce drawn";
  return 0;
}

const AssetProvider& fixture() {
  static const AssetProvider provider(embedded_asset_table());
  return provider;
}

struct Case {
  std::string_view uri;
  std::string_view servedKey;
  std::string_view contentType;
};

// servedKey names the file whose bytes must come back, which often differs from the path asked
// for. %C3%A9 decodes to valid UTF-8 and finds its file, while a lone %E9 becomes U+FFFD, matches
// no key and falls back to /index.html. Addresses with another scheme or none at all follow the
// same path rules.
TEST(ServeAsset, PathRulesFallbacksAndContentTypes) {
  for (const Case& c : std::vector<Case>{
           {"pigmo://localhost", "/index.html", "text/html"},
           {"pigmo://localhost/", "/index.html", "text/html"},
           {"pigmo://localhost/index.html", "/index.html", "text/html"},
           {"pigmo://localhost/index.html?tab=1#top", "/index.html", "text/html"},
           {"pigmo://localhost/index.html#a?b", "/index.html", "text/html"},
           {"pigmo://localhost/index%2ehtml", "/index.html", "text/html"},
           {"pigmo://localhost/404", "/404.html", "text/html"},
           {"pigmo://localhost/404/", "/404.html", "text/html"},
           {"pigmo://localhost/_not-found", "/_not-found/index.html", "text/html"},
           {"pigmo://localhost/palettes/12", "/index.html", "text/html"},
           {"pigmo://localhost/assets", "/index.html", "text/html"},
           {"pigmo://localhost/missing.js", "/index.html", "text/html"},
           {"pigmo://localhost/logo.svg", "/logo.svg", "image/svg+xml"},
           {"pigmo://localhost/logo.svg#mark", "/logo.svg", "image/svg+xml"},
           {"pigmo://localhost/fonts/geist.woff2", "/fonts/geist.woff2", "application/font-woff"},
           {"pigmo://localhost/icon.png", "/icon.png", "image/png"},
           {"pigmo://localhost/assets/app.js", "/assets/app.js", "text/javascript"},
           {"pigmo://localhost/assets/app.js.map", "/assets/app.js.map", "text/html"},
           {"pigmo://localhost/manifest.json", "/manifest.json", "application/json"},
           {"pigmo://localhost/robots.txt?v=2", "/robots.txt", "text/plain"},
           {"pigmo://localhost/data/index.txt", "/data/index.txt", "text/plain"},
           {"pigmo://localhost/notes/caf%C3%A9%20au%20lait.txt", "/notes/caf\xC3\xA9 au lait.txt", "text/plain"},
           {"pigmo://localhost/notes/caf%E9%20au%20lait.txt", "/index.html", "text/html"},
           {"http://pigmo.localhost/404", "/404.html", "text/html"},
           {"/robots.txt", "/robots.txt", "text/plain"},
       }) {
    SCOPED_TRACE(c.uri);
    const AssetResponse r = serve_asset(fixture(), c.uri, kPolicy, kOrigin);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, c.contentType);
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), std::string(kOrigin));
    const bool page = c.servedKey.ends_with(".html");
    EXPECT_EQ(header(r, "Content-Security-Policy").has_value(), page);
    // Put the placeholder back where a nonce went in, to compare with the file.
    const std::string body = std::regex_replace(text(r.body), std::regex("nonce=\"[0-9]+\""),
                                                "nonce=\"" + std::string(kStyleNoncePlaceholder) + "\"");
    EXPECT_EQ(body, read_fixture(c.servedKey));
  }
}

// The second address has no file of its own and falls back to /index.html, so it must get the same
// body and the same hashes.
TEST(ServeAsset, ApplicationPageGetsHashesAndNoNonce) {
  for (std::string_view uri : {"pigmo://localhost/", "pigmo://localhost/palettes/12"}) {
    const AssetResponse r = serve_asset(fixture(), uri, kPolicy, kOrigin, never);
    EXPECT_EQ(text(r.body), read_fixture("/index.html")) << uri;
    // script-src is the last directive of kPolicy, so its hashes end up at the very end of the
    // expected header, in table order.
    std::string expected = "script-src 'self' 'unsafe-inline'";
    for (const ScriptHash& h : fixture().hashes_for_page("/index.html")) expected += " " + std::string(h.source);
    EXPECT_EQ(header(r, "Content-Security-Policy"),
              "default-src 'self' pigmo: asset:; style-src 'self' 'unsafe-inline'; " + expected)
        << uri;
  }
}

TEST(ServeAsset, NotFoundPagesGetFreshStyleNoncesThatMatchHeaderAndBody) {
  const std::regex inBody("<style nonce=\"([0-9]+)\">");
  // The nonce must be the last source of style-src: a semicolon or the end of the header has to
  // follow.
  const std::regex inHeader("style-src 'self' 'unsafe-inline' 'nonce-([0-9]+)'(;|$)");
  std::set<std::string> seen;
  // The first address appears twice, so the test also shows that the same page gets a new nonce on
  // a second request; hence four distinct values below.
  for (std::string_view uri : {"pigmo://localhost/404", "pigmo://localhost/404", "pigmo://localhost/404/index.html",
                               "pigmo://localhost/_not-found"}) {
    SCOPED_TRACE(uri);
    const AssetResponse r = serve_asset(fixture(), uri, kPolicy, kOrigin);
    const std::string body = text(r.body);
    const std::string policy = header(r, "Content-Security-Policy").value_or("");
    std::smatch b, h;
    ASSERT_TRUE(std::regex_search(body, b, inBody));
    ASSERT_TRUE(std::regex_search(policy, h, inHeader)) << policy;
    EXPECT_EQ(b[1], h[1]);
    EXPECT_EQ(body.find(kStyleNoncePlaceholder), std::string::npos);
    seen.insert(b[1]);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(ServeAsset, FallbacksGoToTheDebugLog) {
  std::vector<std::string> lines;
  // The callback holds a reference to lines, so it has to be removed before lines goes out of
  // scope.
  set_debug_log([&](std::string_view line) { lines.emplace_back(line); });
  serve_asset(fixture(), "pigmo://localhost/", kPolicy, kOrigin, never);
  EXPECT_TRUE(lines.empty());
  serve_asset(fixture(), "pigmo://localhost/_not-found", kPolicy, kOrigin);
  EXPECT_EQ(lines.size(), 2u);  // ".html", then "/index.html"
  serve_asset(fixture(), "pigmo://localhost/palettes/12", kPolicy, kOrigin, never);
  // palettes/12 matches only the last of its four keys, so three more lines join the first two.
  EXPECT_EQ(lines.size(), 5u);
  set_debug_log(nullptr);
}

// The byte E9 announces a three-byte sequence, but "<" follows, so that one byte becomes the three
// bytes of U+FFFD.
TEST(ServeAsset, PagesThatAreNotUtf8AreServedWithReplacementCharacters) {
  std::mt19937_64 rng(3);
  embed::InMemoryTable memory(embed::build_site({{"/index.html", "<!doctype html><p>caf\xE9</p>"}}, rng));
  AssetProvider provider(memory.table());
  const AssetResponse r = serve_asset(provider, "pigmo://localhost/", kPolicy, kOrigin, never);
  EXPECT_EQ(text(r.body), "<!doctype html><p>caf\xEF\xBF\xBD</p>");
  EXPECT_EQ(r.contentType, "text/html");
}

// Without /index.html the last fallback fails too. The 404 answer has no body but keeps the origin
// header, and a file that does exist is still served.
TEST(ServeAsset, TableWithoutApplicationPageAnswersNotFound) {
  std::mt19937_64 rng(4);
  embed::InMemoryTable memory(embed::build_site({{"/robots.txt", "User-agent: *\n"}}, rng));
  AssetProvider provider(memory.table());
  const AssetResponse r = serve_asset(provider, "pigmo://localhost/", kPolicy, kOrigin, never);
  EXPECT_EQ(r.status, 404);
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), std::string(kOrigin));
  EXPECT_EQ(serve_asset(provider, "pigmo://localhost/robots.txt", kPolicy, kOrigin, never).status, 200);
}

TEST(SecureNonce, DrawsDifferentNumbers) {
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 16; ++i) seen.insert(secure_nonce());
  EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
}  // namespace pigmora::assets
