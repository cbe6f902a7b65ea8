/*
 * Checks the build-time side of the asset table in two ways. Some tests work in process: they pass
 * file lists to build_site, wrap the result in an InMemoryTable and read the files back through
 * AssetProvider. Others run the generator as a separate process on a real folder and inspect its
 * exit status, the generated source and the depfile. The fixture gives each test its own scratch
 * folder, where the outputs lie beside the input folder rather than in it, so a run does not
 * change its own input.
 */
#include "host/assets/embed.h"
#include "host/assets/sha256.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pigmora::assets {
namespace {

namespace fs = std::filesystem;

class TempSite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() /
            ("pigmora-embed-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an interrupted run with the same process id would add stray files to the
    // site.
    fs::remove_all(root_);
    fs::create_directories(site());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path site() const { return root_ / "site"; }
  fs::path output() const { return root_ / "table.cpp"; }
  fs::path depfile() const { return root_ / "table.d"; }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and a
  // tool started next sees the whole content.
  void write(const std::string& rel, const std::string& content) const {
    fs::create_directories((site() / rel).parent_path());
    std::ofstream(site() / rel, std::ios::binary) << content;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The macro must expand to a string literal, since it is joined to its neighbours at compile
  // time. The result is the raw status of system(), so the tests only compare it with zero.
  int run_tool(const fs::path& input) const {
    const std::string cmd = "'" PIGMORA_EMBED_TOOL "' '" + input.string() + "' '" + output().string() +
                            "' --depfile '" + depfile().string() + "' 2>/dev/null";
    return std::system(cmd.c_str());
  }

  fs::path root_;
};

TEST_F(TempSite, ReadSiteKeysAreSlashPathsInByteOrder) {
  write("index.html", "<html>");
  write("b.js", "b");
  write("a/z.js", "z");
  // These two bytes are one UTF-8 letter. Its first byte, 0xC3, sorts after "z" (0x7A) only when
  // bytes compare as unsigned.
  write("a/\xC3\xA9.txt", "e");
  std::vector<std::string> keys;
  // The trailing slash on the folder must not leak into the keys or shorten them.
  for (const auto& f : embed::read_site(site().string() + "/")) keys.push_back(f.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"/a/z.js", "/a/\xC3\xA9.txt", "/b.js", "/index.html"}));
}

TEST_F(TempSite, BuildSiteDedupsAndHashesScriptsAndPages) {
  std::mt19937_64 rng(9);
  const auto built = embed::build_site(
      {{"/index.html", "<script>a()</script><script src=/b.js></script>"},
       {"/copy.html", "<script>a()</script><script src=/b.js></script>"},
       {"/b.js", "b()"},
       {"/a/z.js", "z()"},
       {"/z.js.map", "{}"},
       {"/empty.txt", ""}},
      rng);
  // Six files give five blobs because the two pages have identical content.
  EXPECT_EQ(built.blobs.size(), 5u);
  // The hash of "z()" comes first although "/b.js" is listed earlier in the input, which matches
  // key order. The ".map" file adds no hash.
  EXPECT_EQ(built.globalHashes, (std::vector<std::string>{policy_hash_source("z()"), policy_hash_source("b()")}));
  ASSERT_EQ(built.pages.size(), 2u);
  // Each page lists its inline script only; the one loaded through src is absent from the page's
  // list.
  for (const auto& page : built.pages) EXPECT_EQ(page.hashes, std::vector<std::string>{policy_hash_source("a()")});

  embed::InMemoryTable memory(built);
  AssetProvider provider(memory.table());
  // An empty file must be found with zero bytes, which differs from not being found.
  EXPECT_EQ(provider.find_asset("/empty.txt"), std::vector<std::uint8_t>{});
  EXPECT_EQ(provider.find_asset("/b.js"), (std::vector<std::uint8_t>{'b', '(', ')'}));
}

TEST_F(TempSite, BuildSiteKeepsFontsAsTheyAreAndCompressesTheRest) {
  std::mt19937_64 rng(3);
  const std::string font = "wOF2 font bytes, Brotli inside already";
  const auto built = embed::build_site(
      {{"/index.html", "<p>"}, {"/assets/a.woff2", font}, {"/assets/b.woff", font}, {"/font.txt", font}}, rng);
  // The two fonts share one stored copy; the same bytes as text are compressed apart.
  ASSERT_EQ(built.blobs.size(), 3u);
  EXPECT_EQ(std::count(built.storedBlobs.begin(), built.storedBlobs.end(), true), 1);
  for (const auto& f : built.files) {
    const bool asIs = built.storedBlobs[f.blob];
    // The key's extension decides, not the content: "/font.txt" holds the same bytes as the fonts
    // and is still compressed.
    EXPECT_EQ(asIs, f.key.ends_with(".woff2") || f.key.ends_with(".woff")) << f.key;
    if (asIs) EXPECT_EQ(built.blobs[f.blob], font) << f.key;
  }

  embed::InMemoryTable memory(built);
  AssetProvider provider(memory.table());
  const std::vector<std::uint8_t> bytes(font.begin(), font.end());
  for (const char* key : {"/assets/a.woff2", "/assets/b.woff", "/font.txt"}) EXPECT_EQ(provider.find_asset(key), bytes) << key;

  // The generated source marks the stored entries, and only those.
  const std::string source = embed::emit_source(built, "test");
  std::size_t marked = 0;
  // Marks are counted per file entry, not per blob, so the two fonts give two although they share
  // one copy.
  for (std::size_t at = source.find("}, true}"); at != std::string::npos; at = source.find("}, true}", at + 1)) ++marked;
  EXPECT_EQ(marked, 2u);
}

TEST_F(TempSite, ToolRegeneratesOnlyWhenTheFolderChanges) {
  write("index.html", "<script>boot()</script>");
  write("app.js", "app()");
  ASSERT_EQ(run_tool(site()), 0);
  const std::string first = read(output());
  EXPECT_NE(first.find("embedded_asset_table()"), std::string::npos);
  const std::string deps = read(depfile());
  // The folder itself has to be listed as well, because adding or removing a file may touch no
  // file that was there before.
  for (const fs::path& p : {site() / "index.html", site() / "app.js", site()})
    EXPECT_NE(deps.find(fs::absolute(p).string()), std::string::npos) << p;

  const auto stamp = fs::last_write_time(output());
  ASSERT_EQ(run_tool(site()), 0);
  EXPECT_EQ(read(output()), first);  // same hash keys too
  // Equal content alone would not show a rewrite; the unchanged time proves that the second run
  // left the file alone, so nothing depending on it is rebuilt.
  EXPECT_EQ(fs::last_write_time(output()), stamp);

  write("app.js", "app(2)");
  ASSERT_EQ(run_tool(site()), 0);
  const std::string second = read(output());
  EXPECT_NE(second, first);

  // A new file in a new subfolder must count as a change even though the existing files keep their
  // content.
  write("more/extra.txt", "x");
  ASSERT_EQ(run_tool(site()), 0);
  EXPECT_NE(read(output()), second);
  EXPECT_NE(read(depfile()).find("extra.txt"), std::string::npos);
}

TEST_F(TempSite, ToolFailsWithoutFolderOrApplicationPage) {
  EXPECT_NE(run_tool(root_ / "missing"), 0);
  // With a file present but no index.html the tool must fail, and it must not leave an output that
  // a later build step could pick up.
  write("robots.txt", "x");
  EXPECT_NE(run_tool(site()), 0);
  EXPECT_FALSE(fs::exists(output()));
  EXPECT_NE(std::system("'" PIGMORA_EMBED_TOOL "' only-one-argument 2>/dev/null"), 0);
}

}  // namespace
}  // namespace pigmora::assets
