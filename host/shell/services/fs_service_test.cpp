/*
 * Runs the file service against a temporary folder tree and checks both its answers and what is
 * left on disk. The fixture lays out a home with allowed folders and an `outside` folder beside
 * it, and its helpers build calls either from arguments or from a raw body with encoded headers.
 * Allowed cases are often paired with refused ones, so that a scope that is too wide or too narrow
 * shows up. Later tests flip a link from a second thread and call the file helpers directly, to
 * check that the path cannot change between the check and the open.
 */
#include "host/shell/services/fs_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "host/shell/access/test_support.h"
#include "host/shell/services/file_io.h"

#ifdef PIGMORA_HAVE_CONFIG
#include "host/config/command_tables.h"
#endif

namespace pigmora::shell {
namespace {

using testing::read_text;
using testing::TempDir;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// What the page's encodeURIComponent makes of a path.
std::string uri_component(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 0x7F index the hex table correctly: '/' is 0x2F and becomes
  // "%2F". The listed marks stay as they are, so ".." passes through unencoded.
  for (unsigned char c : s) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Each test gets a new tree, scope and service. `scope` is the same object the service holds, so a
// test can widen access with `add_path`, while `configured` is copied into each call made through
// `call`.
class FsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = root.make_dir("home");
    downloads = root.make_dir("home/Downloads");
    pigmora = root.make_dir("home/Documents/Pigmora");
    outside = root.make_dir("outside");
    BaseDirs dirs;
    dirs.folders = {{"HOME", home}, {"DOWNLOAD", downloads}};
    scope = std::make_shared<FsScope>(dirs);
    service = std::make_unique<FsService>(scope);
    for (const char* p : {"$HOME/Documents/Pigmora", "$HOME/Documents/Pigmora/**", "$DOWNLOAD", "$DOWNLOAD/**",
                          "$HOME/Pigmora-Backups", "$HOME/Pigmora-Backups/**"}) {
      configured.allow.push_back({{"path", p}});
    }
  }

  CommandResult call(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                     std::optional<Bytes> body = std::nullopt, nlohmann::json headers = nlohmann::json::object()) {
    CommandCall c;
    c.service = "fs";
    c.command = command;
    c.request.cmd = "plugin:fs|" + command;
    c.request.args = std::move(args);
    c.request.body = std::move(body);
    c.request.headers = std::move(headers);
    c.scope = configured;
    c.windowLabel = "main";
    return service->run(c);
  }

  // A byte write as the page sends it: raw body, encoded path header.
  CommandResult write_bytes(const std::string& command, const std::string& path, std::string_view content,
                            std::string options = "") {
    nlohmann::json headers{{"path", uri_component(path)}};
    if (!options.empty()) headers["options"] = options;
    return call(command, nlohmann::json::object(), bytes_of(content), headers);
  }

  static std::string error_of(const CommandResult& r) {
    if (const auto* e = std::get_if<CommandError>(&r)) return e->message;
    return "<no error>";
  }
  static nlohmann::json json_of(const CommandResult& r) {
    if (const auto* j = std::get_if<nlohmann::json>(&r)) return *j;
    // ADD_FAILURE marks the test failed and goes on, which a helper with a return value needs,
    // since FAIL() returns without one. The null that follows could equal an expected null, but
    // the failure is already recorded.
    ADD_FAILURE() << "not JSON: " << error_of(r);
    return nullptr;
  }

  TempDir root;
  std::string home, downloads, pigmora, outside;
  std::shared_ptr<FsScope> scope;
  std::unique_ptr<FsService> service;
  config::ScopeSet configured;
};

// The 27 names include those that the service knows only to refuse. Where the configuration is
// built in, both lists are sorted before comparing, so their order does not matter but a name
// missing on either side does.
TEST_F(FsServiceTest, KnowsTheFullCommandList) {
  const auto commands = service->commands();
  EXPECT_EQ(commands.size(), 27u);
  EXPECT_EQ(service->name(), "fs");
#ifdef PIGMORA_HAVE_CONFIG
  std::vector<std::string> configuredNames;
  for (const auto& s : config::service_commands()) {
    if (s.service != "fs") continue;
    for (const auto& c : s.commands) configuredNames.emplace_back(c.name);
  }
  std::sort(configuredNames.begin(), configuredNames.end());
  auto sorted = commands;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, configuredNames);
#endif
}

TEST_F(FsServiceTest, WritesTextInsideTheScopeAndRefusesOutside) {
  const auto inside = pigmora + "/palette.json";
  EXPECT_EQ(json_of(write_bytes("write_text_file", inside, "{\"colors\":[]}")), nullptr);
  EXPECT_EQ(read_text(inside), "{\"colors\":[]}");

  // Documents lies in home, but the scope allows only its Pigmora folder, so this path is refused,
  // and the file must not be created either.
  const auto direct = home + "/Documents/palette.json";
  EXPECT_EQ(error_of(write_bytes("write_text_file", direct, "x")), "forbidden path: " + direct);
  EXPECT_FALSE(std::filesystem::exists(direct));

  // Text in the arguments instead of the body.
  const auto viaArgs = downloads + "/palette.css";
  EXPECT_EQ(json_of(call("write_text_file", {{"path", viaArgs}, {"contents", ":root{}"}})), nullptr);
  EXPECT_EQ(read_text(viaArgs), ":root{}");
  EXPECT_EQ(error_of(call("write_text_file", {{"path", viaArgs}})), "missing file contents");
}

TEST_F(FsServiceTest, WritesBytesAndReadsThemBack) {
  // The length is given because the text ends in two NUL bytes, where a plain C string would stop.
  // The byte 0x89 is not valid UTF-8 on its own, so a text conversion on the way would show.
  const std::string png("\x89PNG\r\n\x1a\n\0\0", 10);
  const auto path = downloads + "/card.png";
  EXPECT_EQ(json_of(write_bytes("write_file", path, png)), nullptr);
  for (const char* command : {"read_file", "read_text_file"}) {
    const auto read = call(command, {{"path", path}});
    ASSERT_TRUE(std::holds_alternative<Bytes>(read)) << command << ": " << error_of(read);
    EXPECT_EQ(std::get<Bytes>(read), bytes_of(png)) << command;
  }
  EXPECT_EQ(error_of(call("write_file", {}, std::nullopt, {{"path", uri_component(path)}})),
            "missing file contents");
  EXPECT_EQ(error_of(call("read_text_file", {{"path", outside + "/x"}})), "forbidden path: " + outside + "/x");
  EXPECT_NE(error_of(call("read_text_file", {{"path", downloads + "/missing"}})).find("No such file"),
            std::string::npos);
}

TEST_F(FsServiceTest, CreatesFoldersInsideTheScope) {
  std::filesystem::remove(pigmora);
  EXPECT_EQ(json_of(call("mkdir", {{"path", pigmora}})), nullptr);  // the folder itself
  EXPECT_TRUE(std::filesystem::is_directory(pigmora));
  EXPECT_NE(error_of(call("mkdir", {{"path", pigmora}})), "<no error>");  // exists already

  const auto deep = pigmora + "/one/two/three";
  EXPECT_NE(error_of(call("mkdir", {{"path", deep}})), "<no error>");  // parents missing
  EXPECT_EQ(json_of(call("mkdir", {{"path", deep}, {"options", {{"recursive", true}}}})), nullptr);
  EXPECT_EQ(json_of(call("mkdir", {{"path", deep}, {"options", {{"recursive", true}}}})), nullptr);
  EXPECT_EQ(json_of(write_bytes("write_text_file", deep + "/file.txt", "deep")), nullptr);
  EXPECT_EQ(read_text(deep + "/file.txt"), "deep");

  EXPECT_EQ(error_of(call("mkdir", {{"path", home + "/Documents/Other"}})),
            "forbidden path: " + home + "/Documents/Other");
  root.make_file("home/Downloads/plain.txt");
  // A plain file at the end of the path gives EEXIST, which the recursive walk tolerates; the
  // folder check after the walk is what turns this into an error.
  EXPECT_NE(error_of(call("mkdir", {{"path", downloads + "/plain.txt"}, {"options", {{"recursive", true}}}})),
            "<no error>");
}

TEST_F(FsServiceTest, TellsWhetherPathsExist) {
  root.make_file("home/Downloads/here.txt");
  EXPECT_EQ(json_of(call("exists", {{"path", downloads + "/here.txt"}})), true);
  EXPECT_EQ(json_of(call("exists", {{"path", downloads + "/gone.txt"}})), false);
  EXPECT_EQ(json_of(call("exists", {{"path", pigmora}})), true);
  root.make_file("outside/secret.txt");
  EXPECT_EQ(error_of(call("exists", {{"path", outside + "/secret.txt"}})),
            "forbidden path: " + outside + "/secret.txt");
}

TEST_F(FsServiceTest, WritesAPickedFileAtOnceButNotItsSibling) {
  const auto picked = outside + "/export.json";
  EXPECT_EQ(error_of(write_bytes("write_text_file", picked, "x")), "forbidden path: " + picked);
  // The service shares this scope object, so the pick takes effect on the next call without a new
  // service. It covers the one path, as the refused sibling shows.
  ASSERT_TRUE(scope->add_path(picked));  // what the save dialog does
  EXPECT_EQ(json_of(write_bytes("write_text_file", picked, "picked")), nullptr);
  EXPECT_EQ(read_text(picked), "picked");
  const auto sibling = outside + "/other.json";
  EXPECT_EQ(error_of(write_bytes("write_text_file", sibling, "x")), "forbidden path: " + sibling);
  EXPECT_FALSE(std::filesystem::exists(sibling));
}

// Nine headers, each sent to both write commands. `reported` is the text the refusal quotes: the
// decoded path, or the raw header where decoding itself fails, as with "%zz" and the cut "%2".
TEST_F(FsServiceTest, RefusesPathTricksInThePathHeader) {
  root.make_file("outside/secret.txt", "secret");
  root.make_link("home/Downloads/escape", outside);
  root.make_link("home/Downloads/dangling", outside + "/planted.txt");
  struct Case {
    const char* name;
    std::string header;  // as it arrives, already encoded
    std::string reported;
  };
  const std::string enc = uri_component(downloads);
  // Holds a NUL in the middle, so its length is taken from `sizeof` less the closing NUL; read as
  // a C string it would end at "/ok.txt" and lose the part that climbs out.
  static constexpr char kNulPath[] = "/ok.txt\0/../../../outside/secret.txt";
  const std::string longPath = downloads + "/" + std::string(5000, 'a');
  const Case table[] = {
      {"dot-dot", uri_component(downloads + "/../../outside/secret.txt"), downloads + "/../../outside/secret.txt"},
      {"encoded dot-dot separators", enc + "%2F..%2F..%2Foutside%2Fsecret.txt",
       downloads + "/../../outside/secret.txt"},
      {"link out of the scope", uri_component(downloads + "/escape/secret.txt"), downloads + "/escape/secret.txt"},
      {"dangling link", uri_component(downloads + "/dangling"), downloads + "/dangling"},
      {"NUL byte", enc + "%2Fok.txt%00%2F..%2F..%2F..%2Foutside%2Fsecret.txt",
       downloads + std::string(kNulPath, sizeof kNulPath - 1)},
      {"relative", "Downloads%2Fa.txt", "Downloads/a.txt"},
      {"malformed escape", enc + "%2Fa%zz.txt", enc + "%2Fa%zz.txt"},
      {"cut escape", enc + "%2", enc + "%2"},
      {"very long", uri_component(longPath), longPath},
  };
  for (const auto& c : table) {
    for (const char* command : {"write_text_file", "write_file"}) {
      const auto r = call(command, nlohmann::json::object(), bytes_of("planted"), {{"path", c.header}});
      EXPECT_EQ(error_of(r), "forbidden path: " + c.reported) << c.name << " / " << command;
    }
  }
  EXPECT_EQ(read_text(outside + "/secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(outside + "/planted.txt"));
}

TEST_F(FsServiceTest, DecodesThePathHeaderExactlyOnce) {
  // "%252e%252e" is the page's encoding of the literal name "%2e%2e".
  const auto header = uri_component(downloads) + "%2F%252e%252e%2Fnote.txt";
  auto r = call("write_text_file", nlohmann::json::object(), bytes_of("x"), {{"path", header}});
  // One decoding gives the folder name "%2e%2e", which does not exist yet, so the write fails in
  // the system and not in the scope check. A second decoding would give ".." and aim at note.txt
  // in home, which a later check rules out.
  EXPECT_NE(error_of(r).find("No such file or directory"), std::string::npos) << error_of(r);
  root.make_dir("home/Downloads/%2e%2e");
  r = call("write_text_file", nlohmann::json::object(), bytes_of("literal"), {{"path", header}});
  EXPECT_EQ(json_of(r), nullptr);
  EXPECT_EQ(read_text(downloads + "/%2e%2e/note.txt"), "literal");
  EXPECT_FALSE(std::filesystem::exists(home + "/note.txt"));
  // Header names are case-insensitive.
  EXPECT_EQ(json_of(call("write_file", nlohmann::json::object(), bytes_of("y"),
                         {{"Path", uri_component(downloads + "/upper.txt")}})),
            nullptr);
}

// The options act one after another on the same file: append gives "one+two", `createNew` fails
// because the file exists, and the JSON text `null` falls back to the defaults, which replace the
// content with "three". The final append comes from the arguments and not the header.
TEST_F(FsServiceTest, AppliesWriteOptionsFromTheHeader) {
  const auto path = downloads + "/log.txt";
  EXPECT_EQ(json_of(write_bytes("write_text_file", path, "one")), nullptr);
  EXPECT_EQ(json_of(write_bytes("write_text_file", path, "+two", "{\"append\":true}")), nullptr);
  EXPECT_EQ(read_text(path), "one+two");
  EXPECT_NE(error_of(write_bytes("write_text_file", path, "x", "{\"createNew\":true}")), "<no error>");
  EXPECT_EQ(error_of(write_bytes("write_text_file", path, "x", "not json")), "options must be a JSON object");
  EXPECT_EQ(json_of(write_bytes("write_text_file", path, "three", "null")), nullptr);
  EXPECT_EQ(read_text(path), "three");
  EXPECT_EQ(json_of(call("write_text_file", {{"path", path}, {"contents", "!"}, {"options", {{"append", true}}}})),
            nullptr);
  EXPECT_EQ(read_text(path), "three!");
}

TEST_F(FsServiceTest, OpensFilesAndWritesToThemById) {
  const auto path = downloads + "/stream.txt";
  const auto opened = json_of(call("open", {{"path", path}, {"options", {{"write", true}, {"create", true}}}}));
  ASSERT_TRUE(opened.is_number_unsigned());
  const auto rid = opened.get<std::uint32_t>();
  // The id may come as a number in the arguments or as decimal text in the header. Both writes go
  // through the same descriptor, so the second goes on where the first ended: 3 bytes and then 2
  // give "abcde".
  EXPECT_EQ(json_of(call("write", {{"rid", rid}}, bytes_of("abc"))), 3);
  EXPECT_EQ(json_of(call("write", nlohmann::json::object(), bytes_of("de"), {{"rid", std::to_string(rid)}})), 2);
  EXPECT_TRUE(service->close(rid));
  EXPECT_FALSE(service->close(rid));
  EXPECT_EQ(read_text(path), "abcde");
  EXPECT_EQ(error_of(call("write", {{"rid", rid}}, bytes_of("x"))),
            "write: unknown resource id " + std::to_string(rid));
  EXPECT_EQ(error_of(call("write", {{"rid", -1}}, bytes_of("x"))), "write: missing resource id");
  // The id is closed by now, but the body is checked before the table is asked, hence this message
  // and not the unknown-id one.
  EXPECT_EQ(error_of(call("write", {{"rid", rid}})), "write: missing data");

  // Reading is the default; a read-only descriptor takes no writes.
  const auto reading = json_of(call("open", {{"path", path}})).get<std::uint32_t>();
  // The system may hand out the same descriptor number again, but the id must be new, or a stale
  // id would reach another file.
  EXPECT_NE(rid, reading);
  EXPECT_NE(error_of(call("write", {{"rid", reading}}, bytes_of("x"))).find("write failed"), std::string::npos);
  EXPECT_EQ(error_of(call("open", {{"path", outside + "/x"}, {"options", {{"write", true}, {"create", true}}}})),
            "forbidden path: " + outside + "/x");
  EXPECT_FALSE(std::filesystem::exists(outside + "/x"));
  EXPECT_NE(error_of(call("open", {{"path", downloads + "/none"}, {"options", {{"read", true}, {"create", true}}}})),
            "<no error>");
}

TEST_F(FsServiceTest, OpenFilesAreBoundedAndFreed) {
  auto table = std::make_shared<DescriptorTable>(3);
  FsService bounded(scope, table);
  auto open = [&](const std::string& path) {
    CommandCall c;
    c.command = "open";
    c.request.args = {{"path", path}, {"options", {{"write", true}, {"create", true}}}};
    c.scope = configured;
    return bounded.run(c);
  };
  std::vector<std::uint32_t> rids;
  for (int i = 0; i < 3; ++i) rids.push_back(json_of(open(downloads + "/f" + std::to_string(i))).get<std::uint32_t>());
  EXPECT_EQ(error_of(open(downloads + "/f3")),
            "cannot open " + downloads + "/f3: too many open files (at most 3); close one first");
  EXPECT_FALSE(std::filesystem::exists(downloads + "/f3")) << "a refused open opens nothing";

  // A failed open gives its place back.
  EXPECT_TRUE(bounded.close(rids[0]));
  EXPECT_NE(error_of(open(outside + "/x")), "<no error>");
  // The two failures differ: the first is stopped by the scope before a place is reserved, while
  // this one reserves the third place, fails in the system and must release it. Otherwise the
  // table would be full and the open of f3 below would be refused.
  EXPECT_NE(error_of(open(downloads + "/missing/x")), "<no error>");
  EXPECT_TRUE(open(downloads + "/f3").index() == 0);
  EXPECT_EQ(table->size(), 3u);

  // Everything goes at once (a page reload), and ids are never reused.
  table->close_all();
  EXPECT_EQ(table->size(), 0u);
  const auto next = json_of(open(downloads + "/f4")).get<std::uint32_t>();
  for (auto rid : rids) EXPECT_NE(next, rid);
  EXPECT_FALSE(bounded.close(rids[1]));
}

// An unknown name, a known but unsupported one and a missing path each get their own message, and
// the command is judged before the path.
TEST_F(FsServiceTest, AnswersCommandsItDoesNotImplement) {
  EXPECT_EQ(error_of(call("read_dir", {{"path", downloads}})), "fs command read_dir is not supported");
  EXPECT_EQ(error_of(call("remove", {{"path", downloads}})), "fs command remove is not supported");
  EXPECT_EQ(error_of(call("format_disk")), "Command format_disk not found");
  EXPECT_EQ(error_of(call("exists")), "missing path");
  EXPECT_EQ(error_of(call("exists", {{"path", 5}})), "path must be a string");
}

TEST_F(FsServiceTest, HandleAnswersExactlyOnce) {
  CommandCall c;
  c.command = "exists";
  c.request.args = {{"path", downloads}};
  c.scope = configured;
  int answers = 0;
  CommandResult last;
  // The callback runs inside `handle`, on this thread, so the locals it captures are still alive
  // and the count can be checked right after.
  service->handle(c, [&](CommandResult r) {
    ++answers;
    last = std::move(r);
  });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(json_of(last), true);
}


// A link inside the scope flipped between an inside and an outside target
// (unlinked and made again, as `ln -sfn` does) while the page writes and
// reads through it: the path checked is the path opened, so nothing lands
// outside and nothing outside is read.
TEST_F(FsServiceTest, ARacingLinkNeverLeadsOutsideTheScope) {
  const std::string inner = root.make_dir("home/Downloads/inner");
  // Both targets hold a secret.txt with different text, so the content tells which side a read has
  // reached.
  std::ofstream(inner + "/secret.txt") << "inside";
  std::ofstream(outside + "/secret.txt") << "outside";
  const std::string link = downloads + "/flip";
  std::filesystem::create_symlink(inner, link);

  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    for (bool out = true; !stop; out = !out) {
      ::unlink(link.c_str());
      // The link is missing for a moment between the two calls, so a call may also fail because
      // nothing is there.
      if (::symlink((out ? outside : inner).c_str(), link.c_str()) != 0) std::abort();
    }
  });
  int written = 0, refused = 0, readInside = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto target = link + "/f" + std::to_string(i) + ".json";
    // Odd rounds send raw bytes with a header path, even ones text in the arguments, so both write
    // commands meet the race. A new name each round keeps stray files from hiding one another.
    const auto r = i % 2 ? write_bytes("write_file", target, "{}")
                         : call("write_text_file", {{"path", target}, {"contents", "{}"}});
    (std::holds_alternative<CommandError>(r) ? refused : written)++;
    const auto read = call("read_text_file", {{"path", link + "/secret.txt"}});
    if (const auto* b = std::get_if<Bytes>(&read)) {
      ASSERT_EQ(std::string(b->begin(), b->end()), "inside") << "read through the link at " << i;
      ++readInside;
    }
    const auto opened = call("open", {{"path", link + "/secret.txt"}, {"options", {{"read", true}}}});
    // Without this the process-wide table could fill up over 3000 rounds, and later opens would
    // fail for want of a place.
    if (const auto* j = std::get_if<nlohmann::json>(&opened)) service->close(j->get<std::uint32_t>());
  }
  stop = true;
  flipper.join();

  std::vector<std::string> strays;
  for (const auto& e : std::filesystem::directory_iterator(outside))
    if (e.path().filename() != "secret.txt") strays.push_back(e.path().filename().string());
  // The message is built only when the check fails, so `front` then has an element to return.
  EXPECT_TRUE(strays.empty()) << strays.size() << " files landed outside, the first " << strays.front();
  EXPECT_EQ(read_text(outside + "/secret.txt"), "outside");
  // The race was real: some calls went through and some were refused.
  EXPECT_GT(written, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(readInside, 0);
}

TEST_F(FsServiceTest, AFolderLinkOnTheWayIsNotFollowedAfterTheCheck) {
  // The check saw a real folder; the open then meets a link in its place.
  const std::string sub = downloads + "/sub";
  std::filesystem::create_symlink(outside, sub);
  // The helpers are called directly from here on, past the scope check, as if the folder had been
  // swapped after it. `downloads` is the anchor, and `sub` below it is the link they must refuse.
  const std::string checked = sub + "/x.json";
  errno = 0;
  EXPECT_LT(open_below(downloads, checked, O_WRONLY | O_CREAT, 0644), 0);
  EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
  std::string leaf;
  EXPECT_LT(open_parent_below(downloads, checked, leaf), 0);
  EXPECT_NE(write_file_atomically(checked, bytes_of("{}"), {}, downloads), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<std::string>(read_whole_file(outside + "/secret.txt", downloads)));
  EXPECT_FALSE(std::filesystem::exists(outside + "/x.json"));
  // A link in the file's own place is not followed either.
  std::ofstream(outside + "/target.json") << "keep";
  std::filesystem::create_symlink(outside + "/target.json", downloads + "/file-link.json");
  EXPECT_NE(write_file_atomically(downloads + "/file-link.json", bytes_of("new"), {}, downloads), std::nullopt);
  EXPECT_EQ(read_text(outside + "/target.json"), "keep");
  // Only paths below the anchor.
  EXPECT_LT(open_below(downloads, outside + "/target.json", O_RDONLY), 0);
  EXPECT_EQ(errno, EXDEV);
  // Plain folders and files open as before.
  const int fd = open_below(downloads, downloads + "/new.json", O_WRONLY | O_CREAT, 0644);
  EXPECT_GE(fd, 0);
  ::close(fd);
}

TEST_F(FsServiceTest, FoldersBelowAMissingBaseFolderAreStillMade) {
  // The Documents folder of the base folders does not exist yet.
  BaseDirs dirs;
  dirs.folders = {{"HOME", home}, {"DOWNLOAD", downloads}, {"DOCUMENT", home + "/Papers"}};
  service = std::make_unique<FsService>(std::make_shared<FsScope>(dirs));
  configured.allow.push_back({{"path", "$DOCUMENT/**"}});
  // Papers does not exist, so the anchor falls back to home and the walk makes Papers first, then
  // Pigmora. Once Papers is there, it can serve as the anchor for the write that follows.
  EXPECT_EQ(json_of(call("mkdir", {{"path", home + "/Papers/Pigmora"}, {"options", {{"recursive", true}}}})), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Papers/Pigmora"));
  EXPECT_EQ(json_of(call("write_text_file", {{"path", home + "/Papers/Pigmora/a.json"}, {"contents", "{}"}})), nullptr);
  EXPECT_EQ(read_text(home + "/Papers/Pigmora/a.json"), "{}");
  // The path is itself a base folder. It is not its own anchor, so the walk starts at home, meets
  // EEXIST and accepts it.
  EXPECT_EQ(json_of(call("mkdir", {{"path", downloads}, {"options", {{"recursive", true}}}})), nullptr);
}

// The slash test runs on the text as requested, after the scope has allowed it, so the message
// keeps the slash. The existing file must stay unchanged and no new one may appear, while `mkdir`
// takes the same form as the name of a folder.
TEST_F(FsServiceTest, APathEndingInASlashIsNeverAFile) {
  std::ofstream(downloads + "/p.json") << "old";
  EXPECT_EQ(error_of(write_bytes("write_file", downloads + "/p.json/", "new")),
            "cannot write " + downloads + "/p.json/: Not a directory");
  EXPECT_EQ(error_of(call("write_text_file", {{"path", downloads + "/q.json/"}, {"contents", "x"}})),
            "cannot write " + downloads + "/q.json/: Not a directory");
  EXPECT_EQ(error_of(call("read_file", {{"path", downloads + "/p.json/"}})),
            "cannot read " + downloads + "/p.json/: Not a directory");
  EXPECT_EQ(read_text(downloads + "/p.json"), "old");
  EXPECT_FALSE(std::filesystem::exists(downloads + "/q.json"));
  EXPECT_EQ(json_of(call("mkdir", {{"path", downloads + "/new/"}})), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(downloads + "/new"));
}

}  // namespace
}  // namespace pigmora::shell
