/*
 * Runs the path test against real folders, files and links in a temporary tree, because
 * normalisation asks the file system itself. The fixture builds a home folder with a sibling named
 * outside and fills in the base folders; a test then adds its links, builds an FsScope and asks it
 * about paths, either through allowed() with the configured entries or with patterns of its own.
 * Base folders have to be set before the FsScope is built, whereas links and picks may come later.
 */
#include "host/shell/access/path_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "host/shell/access/test_support.h"

namespace pigmora::shell {
namespace {

using testing::TempDir;

config::ScopeSet scope_of(std::initializer_list<const char*> allow, std::initializer_list<const char*> deny = {}) {
  config::ScopeSet s;
  for (const char* p : allow) s.allow.push_back({{"path", p}});
  for (const char* p : deny) s.deny.push_back({{"path", p}});
  return s;
}

// The file service's configured entries.
config::ScopeSet configured_fs_scope() {
  return scope_of({"$HOME/Documents/Pigmora", "$HOME/Documents/Pigmora/**", "$DOWNLOAD", "$DOWNLOAD/**",
                   "$HOME/Pigmora-Backups", "$HOME/Pigmora-Backups/**"});
}

class PathScopeTest : public ::testing::Test {
 protected:
  // outside lies beside home and notes.txt beside Pigmora, so a path can miss the scope by one
  // level. Pigmora-Backups is not created: its patterns are compiled with a head that does not
  // exist yet.
  void SetUp() override {
    home = root.make_dir("home");
    downloads = root.make_dir("home/Downloads");
    root.make_dir("home/Documents/Pigmora");
    outside = root.make_dir("outside");
    root.make_file("outside/secret.txt", "secret");
    root.make_file("home/Documents/notes.txt");
    dirs.folders = {{"HOME", home}, {"DOWNLOAD", downloads}};
  }

  // An FsScope made from `dirs` alone has no entries of its own, so what it allows here comes from
  // this argument or from picks.
  bool allowed(const FsScope& scope, const std::string& path) {
    return scope.allowed_path(path, configured_fs_scope()).has_value();
  }

  TempDir root;
  std::string home, downloads, outside;
  // FsScope takes a copy and normalises it at construction; later changes here do not reach it.
  BaseDirs dirs;
};

// The expected texts are built from the fixture's folder names, so they hold only while TempDir
// gives paths free of links.
TEST_F(PathScopeTest, NormalisesPathsAgainstTheFileSystem) {
  root.make_link("home/Downloads/to-outside", outside);
  root.make_link("home/Downloads/dangling", outside + "/not-there");
  const std::string down = downloads;
  struct Case {
    std::string path;
    std::optional<std::string> expected;
  };
  // For "dangling/x" the longest existing prefix is Downloads, and lstat then finds the link as
  // the first missing name. The length 15 keeps the text behind the NUL in the string. A name of
  // NAME_MAX + 1 characters makes realpath fail with an error other than "missing", which ends the
  // search, while the PATH_MAX case is refused by its size before any lookup. In the last row a
  // plain file is the existing prefix.
  const Case table[] = {
      {down + "/a.txt", down + "/a.txt"},
      {down + "//a.txt", down + "/a.txt"},
      {down + "/./a.txt", down + "/a.txt"},
      {down + "/", down},
      {down + "/../Downloads/x/y", down + "/x/y"},
      {down + "/../../outside/secret.txt", outside + "/secret.txt"},
      {down + "/to-outside/secret.txt", outside + "/secret.txt"},
      {down + "/to-outside/new.txt", outside + "/new.txt"},
      {down + "/new/../a.txt", std::nullopt},  // ".." below what exists
      {down + "/dangling", std::nullopt},
      {down + "/dangling/x", std::nullopt},
      {down + "/%2e%2e/a.txt", down + "/%2e%2e/a.txt"},  // a literal name
      {down + "/..%2Fa.txt", down + "/..%2Fa.txt"},
      {"/", "/"},
      {"", std::nullopt},
      {"relative/a.txt", std::nullopt},
      {"./a.txt", std::nullopt},
      {"~/a.txt", std::nullopt},
      {down + std::string("/a.txt\0/../../x", 15), std::nullopt},
      {down + "/" + std::string(NAME_MAX + 1, 'n'), std::nullopt},
      {down + "/" + std::string(PATH_MAX, 'n'), std::nullopt},
      {root.make_file("home/Downloads/file.txt") + "/below", down + "/file.txt/below"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(normalize_path(c.path), c.expected) << c.path.substr(0, 120);
  }
}

// Names are compared whole, so PigmoraX and Pigmora-Backups-old do not pass for their shorter
// neighbours. `..` is resolved first: "Pigmora/../notes.txt" is tested as Documents/notes.txt.
TEST_F(PathScopeTest, AllowsTheConfiguredFoldersOnly) {
  const FsScope scope(dirs);
  const std::pair<std::string, bool> table[] = {
      {home + "/Documents/Pigmora", true},
      {home + "/Documents/Pigmora/", true},
      {home + "/Documents/Pigmora/palette.json", true},
      {home + "/Documents/Pigmora/one/two/three/file.css", true},
      {home + "/Documents/notes.txt", false},
      {home + "/Documents/palette.json", false},
      {home + "/Documents", false},
      {home + "/Documents/PigmoraX/palette.json", false},
      {home + "/Documents/Pigmora/../notes.txt", false},
      {home + "/Documents/Pigmora/../Pigmora/ok.json", true},
      {downloads, true},
      {downloads + "/export.png", true},
      {downloads + "/deep/er/export.png", true},
      {home + "/Pigmora-Backups", true},
      {home + "/Pigmora-Backups/b.quorvel-backup", true},
      {home + "/Pigmora-Backups-old/b", false},
      {home, false},
      {home + "/.bashrc", false},
      {outside + "/secret.txt", false},
      {downloads + "/../../outside/secret.txt", false},
      {"$HOME/Documents/Pigmora/x", false},  // variables belong to patterns, not to paths
      {"Documents/Pigmora/x", false},
  };
  for (const auto& [path, expected] : table) EXPECT_EQ(allowed(scope, path), expected) << path;
}

TEST_F(PathScopeTest, RefusesLinksThatLeadOutOfTheScope) {
  const FsScope scope(dirs);
  root.make_link("home/Downloads/out", outside);
  root.make_link("home/Downloads/secret-link", outside + "/secret.txt");
  root.make_link("home/Downloads/dangling", outside + "/created-by-write.txt");
  root.make_link("home/Downloads/into-pigmora", home + "/Documents/Pigmora");
  EXPECT_FALSE(allowed(scope, downloads + "/out/secret.txt"));
  // The link is an existing prefix, so this becomes outside/new.txt, which no pattern covers.
  EXPECT_FALSE(allowed(scope, downloads + "/out/new.txt"));
  EXPECT_FALSE(allowed(scope, downloads + "/secret-link"));
  // Refused by normalize_path itself, before a pattern is looked at.
  EXPECT_FALSE(allowed(scope, downloads + "/dangling"));
  // A link whose target is itself inside the scope is fine.
  EXPECT_EQ(scope.allowed_path(downloads + "/into-pigmora/p.json", configured_fs_scope()),
            home + "/Documents/Pigmora/p.json");
}

// DOWNLOAD is resolved once, in the constructor; the Documents link is resolved whenever a pattern
// head is compiled. Both spellings of a path lead to the same real location and so get the same
// answer.
TEST_F(PathScopeTest, ResolvesBaseFoldersAndPatternHeadsThroughLinks) {
  // Downloads given through a link, Documents itself a link to another disk.
  const auto realDownloads = root.make_dir("disk/downloads");
  const auto realDocuments = root.make_dir("disk/documents");
  root.make_dir("disk/documents/Pigmora");
  // SetUp made Documents a real folder, and the link needs its name.
  std::filesystem::remove_all(home + "/Documents");
  root.make_link("home/Documents", realDocuments);
  root.make_link("downloads-link", realDownloads);
  dirs.folders["DOWNLOAD"] = root / "downloads-link";
  const FsScope scope(dirs);
  EXPECT_TRUE(allowed(scope, realDownloads + "/a.txt"));
  EXPECT_TRUE(allowed(scope, root / "downloads-link/a.txt"));
  EXPECT_TRUE(allowed(scope, home + "/Documents/Pigmora/a.json"));
  EXPECT_TRUE(allowed(scope, realDocuments + "/Pigmora/a.json"));
  EXPECT_FALSE(allowed(scope, realDocuments + "/a.json"));
}

TEST_F(PathScopeTest, MatchesWildcardsWithinAndAcrossFolders) {
  const FsScope scope(dirs);
  auto test = [&](const char* pattern, const std::string& path) {
    return scope.allowed_path(path, scope_of({pattern})).has_value();
  };
  EXPECT_TRUE(test("$HOME/*.txt", home + "/a.txt"));
  EXPECT_TRUE(test("$HOME/*.txt", home + "/.txt"));
  EXPECT_FALSE(test("$HOME/*.txt", home + "/sub/a.txt"));
  EXPECT_FALSE(test("$HOME/*.txt", home + "/a.txt.bak"));
  EXPECT_TRUE(test("$HOME/*/a.txt", home + "/sub/a.txt"));
  EXPECT_FALSE(test("$HOME/*/a.txt", home + "/a.txt"));
  EXPECT_TRUE(test("$HOME/**/a.txt", home + "/a.txt"));
  EXPECT_TRUE(test("$HOME/**/a.txt", home + "/x/y/z/a.txt"));
  EXPECT_FALSE(test("$HOME/**/a.txt", home + "/x/y/z/b.txt"));
  // Fits with the first `**` as "1" and the second as "2/x/3".
  EXPECT_TRUE(test("$HOME/**/x/**/a.txt", home + "/1/x/2/x/3/a.txt"));
  EXPECT_TRUE(test("$HOME/**", home));
  EXPECT_TRUE(test("$HOME/d?t", home + "/d?t"));  // '?' is an ordinary character
  EXPECT_FALSE(test("$HOME/d?t", home + "/dot"));
  // A pattern head that climbs out is resolved like a path.
  EXPECT_TRUE(test("$HOME/../outside/**", outside + "/secret.txt"));
}

TEST_F(PathScopeTest, IgnoresPatternsItCannotResolve) {
  const FsScope scope(dirs);
  for (const char* pattern : {"$HOMEX/**", "$DOCUMENT/**", "$home/**", "relative/**", "$HOME/missing/../**",
                              "**"}) {
    EXPECT_FALSE(scope.allowed_path(home + "/missing/a.txt", scope_of({pattern})).has_value()) << pattern;
  }
  config::ScopeSet odd;
  odd.allow = {nlohmann::json("$HOME/**"), nlohmann::json{{"url", "$HOME/**"}}, nlohmann::json{{"path", 3}}};
  EXPECT_FALSE(scope.allowed_path(home + "/a.txt", odd).has_value());
}

TEST_F(PathScopeTest, ResolvesTheOtherBaseFolderVariables) {
  dirs.folders["APPDATA"] = root.make_dir("data/app");
  dirs.folders["TEMP"] = root.make_dir("tmp");
  const FsScope scope(dirs);
  EXPECT_TRUE(scope.allowed_path(root / "data/app/x", scope_of({"$APPDATA/**"})).has_value());
  EXPECT_TRUE(scope.allowed_path(root / "tmp/x", scope_of({"$TEMP/*"})).has_value());
  EXPECT_FALSE(scope.allowed_path(root / "tmp/x", scope_of({"$APPDATA/**"})).has_value());
}

TEST_F(PathScopeTest, DenyWinsOverAllowAndPickedFiles) {
  FsScope scope(dirs, scope_of({"$DOWNLOAD/**"}, {"$DOWNLOAD/private/**"}));
  EXPECT_TRUE(scope.allowed_path(downloads + "/a.txt").has_value());
  EXPECT_FALSE(scope.allowed_path(downloads + "/private/a.txt").has_value());
  // add_path does not look at deny patterns, so it succeeds; the refusal comes from the test that
  // follows.
  ASSERT_TRUE(scope.add_path(downloads + "/private/picked.txt"));
  EXPECT_FALSE(scope.allowed_path(downloads + "/private/picked.txt").has_value());
  // Deny entries of the call's own scope apply as well.
  EXPECT_FALSE(scope.allowed_path(downloads + "/b.txt", scope_of({}, {"$DOWNLOAD/b.txt"})).has_value());
  // A link into the denied folder is denied too.
  root.make_dir("home/Downloads/private");
  // private has to exist by now: a dangling link would be refused for that reason alone, and the
  // deny pattern would go untested.
  root.make_link("home/Downloads/alias", downloads + "/private");
  EXPECT_FALSE(scope.allowed_path(downloads + "/alias/a.txt").has_value());
}

// picked.json is never created: a pick may name a file that is still to be written.
TEST_F(PathScopeTest, PickedFilesAreAllowedAloneWhereverTheyLie) {
  FsScope scope(dirs);
  const auto picked = outside + "/picked.json";
  EXPECT_FALSE(allowed(scope, picked));
  ASSERT_TRUE(scope.add_path(picked));
  EXPECT_TRUE(allowed(scope, picked));
  EXPECT_TRUE(allowed(scope, outside + "/./picked.json"));
  EXPECT_TRUE(scope.allowed_path(picked).has_value());  // without any configured entry
  // Picks match as whole paths, so neither the folder, a sibling, a child nor a longer name comes
  // in with one.
  EXPECT_FALSE(allowed(scope, outside + "/sibling.json"));
  EXPECT_FALSE(allowed(scope, outside));
  EXPECT_FALSE(allowed(scope, picked + "/below"));
  EXPECT_FALSE(allowed(scope, outside + "/picked.json.bak"));

  // Picked through a link: the real file is what joins the scope.
  root.make_link("home/link-to-outside", outside);
  ASSERT_TRUE(scope.add_path(home + "/link-to-outside/other.json"));
  EXPECT_TRUE(allowed(scope, outside + "/other.json"));

  EXPECT_FALSE(scope.add_path("relative.json"));
  EXPECT_FALSE(scope.add_path(std::string("/tmp/a\0b", 8)));
}

TEST_F(PathScopeTest, ConcurrentAdditionsAndTestsSeeAConsistentScope) {
  FsScope scope(dirs);
  constexpr int kWriters = 4, kReaders = 4, kPerWriter = 300;
  std::atomic<int> added[kWriters] = {};
  std::atomic<bool> wrong{false};
  auto picked = [&](int w, int i) { return outside + "/w" + std::to_string(w) + "-" + std::to_string(i); };

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    // w is copied, since the loop goes on changing it while the thread runs.
    threads.emplace_back([&, w] {
      for (int i = 0; i < kPerWriter; ++i) {
        if (!scope.add_path(picked(w, i))) wrong = true;
        // Stored after add_path has returned: a reader that loads n with acquire can count on
        // picks 0 to n - 1.
        added[w].store(i + 1, std::memory_order_release);
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      for (int round = 0; round < kPerWriter; ++round) {
        const int w = (r + round) % kWriters;
        const int done = added[w].load(std::memory_order_acquire);
        // Everything added before this test began is in; nothing else is.
        if (done > 0 && !scope.allowed_path(picked(w, done - 1)).has_value()) wrong = true;
        if (scope.allowed_path(outside + "/never-" + std::to_string(round)).has_value()) wrong = true;
        if (!allowed(scope, downloads + "/x" + std::to_string(round))) wrong = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(wrong);
  for (int w = 0; w < kWriters; ++w) {
    // All 4 * 300 picks must be there, so no insertion was lost to another writer.
    for (int i = 0; i < kPerWriter; ++i) ASSERT_TRUE(scope.allowed_path(picked(w, i)).has_value());
  }
}

// The message is built from the text alone, so the file need not exist.
TEST(ForbiddenPathMessage, NamesThePathAsGiven) {
  EXPECT_EQ(forbidden_path_message("/home/u/Documents/a.json"), "forbidden path: /home/u/Documents/a.json");
}

}  // namespace
}  // namespace pigmora::shell
