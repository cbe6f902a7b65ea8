/*
 * Checks the provider against two tables: the one embedded from the fixture folder, and small ones
 * built in memory. The embedded table is compared with the files on disk and with digests computed
 * outside this code, so an error shared by the embedding and the lookup would still show. The
 * in-memory site is damaged on purpose before its table is built, to reach the decoder's failure
 * paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "host/assets/asset_table.h"
#include "host/assets/embed.h"

namespace pigmora::assets {
namespace {

namespace fs = std::filesystem;

// The leading slash has to go, since joining an absolute path would replace the fixture folder
// instead of extending it. A file that cannot be opened reads as empty text.
std::string read_fixture(std::string_view key) {
  std::ifstream in(fs::path(PIGMORA_ASSETS_FIXTURE_DIR) / fs::path(key.substr(1)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Digests from `openssl dgst -sha256 -binary | base64` over the fixture files
// and over the inline scripts cut out by hand.
constexpr std::string_view kAppJs = "'sha256-XjcrwVVZezLp+QBISRYPOM6ow+C6I2y9BNOJyV0OCjs='";
constexpr std::string_view kVendorJs = "'sha256-D4CWr4Yi0qDkOXsqhrNJptXkmcVaRK84Crm5T2NDjmE='";
constexpr std::string_view kBootstrap = "'sha256-t9a9w3BvMcjP/gXMAzgx88WcpcLMBTdwu3y6Fss+fSY='";
constexpr std::string_view kIndexBoot = "'sha256-SWhxrP22c/P1vPY/XAwrVVLOMzR/xLFbIF0Dul0CgKs='";
constexpr std::string_view kIndexIf = "'sha256-T7+9GcpUpGsgPVR3HcysV3ctSONpjpHwu87szOeH8/Q='";
constexpr std::string_view kNotFoundTitle = "'sha256-Hyb+lYrWistT/grR/2rdXXO5nVxSmMWG2IX0AECQohk='";

// Keeps the order given, which matters because the tests compare whole vectors. The views point at
// the static constants above.
std::vector<ScriptHash> scripts(std::initializer_list<std::string_view> sources) {
  std::vector<ScriptHash> out;
  for (auto s : sources) out.push_back({HashKind::Script, s});
  return out;
}

TEST(EmbeddedTable, HoldsEveryFixtureFileAndGivesItsBytesBack) {
  AssetProvider provider(embedded_asset_table());
  std::set<std::string> onDisk;
  for (const auto& e : fs::recursive_directory_iterator(PIGMORA_ASSETS_FIXTURE_DIR))
    if (e.is_regular_file())
      onDisk.insert("/" + e.path().lexically_relative(PIGMORA_ASSETS_FIXTURE_DIR).generic_string());

  std::set<std::string> listed;
  for (const auto& [key, stored] : provider.list_assets()) {
    listed.insert(std::string(key));
    const auto bytes = provider.find_asset(key);
    // Stops the test here on a miss, before the empty optional is dereferenced on the next line.
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(text(*bytes), read_fixture(key)) << key;
  }
  // Comparing sets catches both a file left out of the table and a key with no file behind it.
  EXPECT_EQ(listed, onDisk);
  // The key is the raw UTF-8 name with its accent and spaces, not a percent-encoded form.
  EXPECT_TRUE(listed.count("/notes/caf\xC3\xA9 au lait.txt"));
}

// Compares data pointers, not contents: equal addresses show that two keys share one stored copy.
TEST(EmbeddedTable, StoresIdenticalContentsOnce) {
  AssetProvider provider(embedded_asset_table());
  std::map<std::string_view, const std::uint8_t*> stored;
  std::set<const std::uint8_t*> copies;
  for (const auto& [key, bytes] : provider.list_assets()) {
    stored[key] = bytes.data();
    copies.insert(bytes.data());
  }
  EXPECT_EQ(stored["/404.html"], stored["/404/index.html"]);
  EXPECT_EQ(stored["/404.html"], stored["/_not-found/index.html"]);
  EXPECT_EQ(stored["/data/index.txt"], stored["/data/__full.txt"]);
  EXPECT_NE(stored["/index.html"], stored["/404.html"]);
  // Three copies are saved: the three not-found pages share one, which saves two, and the two data
  // files share one, which saves one more.
  EXPECT_EQ(copies.size(), stored.size() - 3);
}

TEST(EmbeddedTable, FindsOnlyExactKeys) {
  using namespace std::string_view_literals;
  AssetProvider provider(embedded_asset_table());
  // A perfect hash gives a slot to nearly anything, so the key comparison in find is what rejects
  // these. The last one needs the sv suffix, which keeps the zero byte and makes it 15 characters
  // instead of 14, a key that does exist.
  const std::vector<std::string_view> near = {"index.html", "/INDEX.html", "/index.html/", "/index.htm", "//index.html",
                                              "",           "/",           "/assets",      "/assets/app.js\0"sv};
  for (std::string_view key : near)
    EXPECT_FALSE(provider.find_asset(key)) << key;
}

TEST(EmbeddedTable, HashesForPageAreGlobalsThenThePagesInlineScripts) {
  const EmbeddedAssetTable table = embedded_asset_table();
  AssetProvider provider(table);
  const auto globals = scripts({kAppJs, kVendorJs});
  EXPECT_EQ(std::vector<ScriptHash>(table.globalHashes.begin(), table.globalHashes.end()), globals);

  // Builds the expected list in the order hashes_for_page promises, starting from a fresh copy of
  // the globals each time.
  auto plus = [&](std::initializer_list<std::string_view> page) {
    auto all = globals;
    for (const auto& h : scripts(page)) all.push_back(h);
    return all;
  };
  EXPECT_EQ(provider.hashes_for_page("/index.html"), plus({kBootstrap, kIndexBoot, kIndexIf}));
  // These pages share one stored blob, but each key still needs its own page entry with the same
  // hashes.
  for (std::string_view page : {"/404.html", "/404/index.html", "/_not-found/index.html"})
    EXPECT_EQ(provider.hashes_for_page(page), plus({kBootstrap, kNotFoundTitle})) << page;
  // A script is a file but not a page, and the next key is neither; both fall back to the globals.
  EXPECT_EQ(provider.hashes_for_page("/assets/app.js"), globals);
  EXPECT_EQ(provider.hashes_for_page("/missing.html"), globals);
}

TEST(AssetProvider, UndecodableStreamsAreNotFound) {
  // A fixed seed keeps the hash layout the same from run to run.
  std::mt19937_64 rng(7);
  const std::string content(5000, 'x');
  // The extra digit makes the four contents differ. Identical ones would share a blob, and
  // damaging one would damage "/ok.txt" as well.
  auto site = embed::build_site({{"/ok.txt", content}, {"/cut.txt", content + "1"}, {"/junk.txt", content + "2"},
                                 {"/tail.txt", content + "3"}},
                                rng);
  // Entries are in slot order, not input order, so each is picked by key. The damage must come
  // before InMemoryTable is built, because that records each blob's address and size.
  for (auto& f : site.files) {
    std::string& blob = site.blobs[f.blob];
    if (f.key == "/cut.txt") blob.resize(blob.size() / 2);
    if (f.key == "/junk.txt") blob = "not brotli at all";
    // The stream itself stays whole, so decoding succeeds and only the leftover input makes the
    // lookup fail.
    if (f.key == "/tail.txt") blob += "extra";
  }
  embed::InMemoryTable memory(std::move(site));
  AssetProvider provider(memory.table());
  // A failed lookup becomes a size of 0 here and fails the comparison with 5000, instead of
  // throwing.
  EXPECT_EQ(provider.find_asset("/ok.txt").value_or(std::vector<std::uint8_t>{}).size(), content.size());
  for (std::string_view key : {"/cut.txt", "/junk.txt", "/tail.txt"}) EXPECT_FALSE(provider.find_asset(key)) << key;
}

// An empty map has no slot to offer, so find returns null before it touches any entry.
TEST(AssetProvider, EmptyTableHasNothing) {
  AssetProvider provider{EmbeddedAssetTable{}};
  EXPECT_FALSE(provider.find_asset("/index.html"));
  EXPECT_TRUE(provider.list_assets().empty());
  EXPECT_TRUE(provider.hashes_for_page("/index.html").empty());
}

}  // namespace
}  // namespace pigmora::assets
