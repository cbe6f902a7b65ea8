/*
 * Tests the shell's parts that work without a window: Z85 text, command dispatch, the bridge
 * script, downloads, the storage key file and the instance rules. The dispatch tests share a
 * fixture that wires a recording service, a small capability and a handler for own commands into a
 * real Dispatcher, with posted work run inline. The file tests work in fresh temporary folders,
 * which they remove at the end. Most other tests are tables of input and expected output, with the
 * input printed when a row fails.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "host/shell/access/request.h"
#include "host/shell/bridge_script.h"
#include "host/shell/dispatch.h"
#include "host/shell/instance.h"
#include "host/shell/storage_secret.h"
#include "host/shell/services/downloads.h"
#include "host/shell/z85.h"

namespace pigmora::shell {
namespace {

// Z85 turns four bytes into five characters, so three bytes or four characters are refused, and so
// is "~", which is outside the alphabet.
TEST(Z85, PublishedVectorAndRoundTrip) {
  const std::vector<std::uint8_t> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld"), hello);
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{1, 2, 3}), std::nullopt);
  EXPECT_EQ(z85_decode("Hell"), std::nullopt);
  EXPECT_EQ(z85_decode("Hell~"), std::nullopt);
  EXPECT_EQ(z85_decode("%nSc1"), std::nullopt);  // above 2^32 - 1
}

TEST(Z85, RequestKeysAre20FreshCharacters) {
  // Sixteen bytes make 16 / 4 * 5 = 20 characters; decoding one key shows that it is well-formed
  // Z85.
  std::string a = make_request_key(), b = make_request_key();
  EXPECT_EQ(a.size(), 20u);
  EXPECT_NE(a, b);
  EXPECT_EQ(z85_decode(a)->size(), 16u);
}

// A service that records what reached it.
class EchoService : public Service {
 public:
  std::string name() const override { return "echo"; }
  // echo_capability grants "say" and "boom" but not "secret", so a call to "secret" has to be
  // stopped before it reaches handle.
  std::vector<std::string> commands() const override { return {"say", "secret", "boom"}; }
  void handle(CommandCall call, Responder respond) override {
    // Counted before anything can throw, so a count of zero proves that no command got this far.
    ++calls;
    if (call.command == "boom") {
      if (call.request.args.contains("oom")) throw std::bad_alloc();
      throw 42;  // not even an exception type
    }
    // Sends back what the dispatcher passed on, so a test can check the command name, the
    // arguments and the scope.
    respond(nlohmann::json{{"cmd", call.command}, {"args", call.request.args}, {"scope", call.scope.allow}});
  }
  int calls = 0;
};

// The grant is for "main" only. "ghost" is granted although no such service is registered, which
// lets a test tell a missing service from a missing grant.
config::Capability echo_capability() {
  config::Capability cap;
  config::CommandGrant grant{{"main"}, {}, {}, std::nullopt};
  cap.allowedCommands["plugin:echo|say"] = {grant};
  cap.allowedCommands["plugin:echo|boom"] = {grant};
  cap.allowedCommands["plugin:ghost|boo"] = {grant};
  cap.globalScopes["echo"].allow.push_back({{"path", "$HOME/x"}});
  return cap;
}

// The match is case-sensitive. Returning false without resolving leaves the answer to the
// dispatcher, which reports the command as not found.
bool own_handler(OwnCommandRequest request) {
  if (request.cmd != "hello") return false;
  request.resolve(nlohmann::json("world"));
  return true;
}

struct Answer {
  // Counts the callbacks, so a test notices a request answered twice or not at all.
  int count = 0;
  CommandResult result;
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    auto service = std::make_unique<EchoService>();
    // Stays valid after the move below, because the vector takes over ownership while the object
    // itself stays where it is.
    echo = service.get();
    services.push_back(std::move(service));
    // Posted work runs at once on the calling thread, which is what lets send return an answer
    // that is already filled in.
    dispatcher = std::make_unique<Dispatcher>(capability, services, key, own_handler,
                                              [](std::function<void()> work) { work(); });
  }
  // The default page stands for the app's own main window. The callback writes to a local
  // variable, so an answer must not arrive after dispatch has returned.
  Answer send(const nlohmann::json& message, PageInfo page = {"main", "main", true, ""}) {
    Answer answer;
    dispatcher->dispatch(message.dump(), page, [&](CommandResult r) {
      ++answer.count;
      answer.result = std::move(r);
    });
    return answer;
  }
  // Gives an empty text for a result that is no error, so comparing with a message also proves
  // that the request was refused.
  static std::string error_of(const Answer& a) {
    auto* e = std::get_if<CommandError>(&a.result);
    return e ? e->message : "";
  }

  // Members are built in this order and destroyed in reverse. The dispatcher is therefore
  // destroyed before the key, capability and services it was given.
  std::string key = make_request_key();
  config::Capability capability = echo_capability();
  std::vector<std::unique_ptr<Service>> services;
  EchoService* echo = nullptr;
  std::unique_ptr<Dispatcher> dispatcher;
};

TEST_F(DispatchTest, ServicesThatThrowAreAnsweredWithAnError) {
  // "oom" selects std::bad_alloc, which has a message of its own. Without it the service throws an
  // int, which a handler for std::exception alone would miss.
  Answer a = send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|boom"}, {"args", {{"oom", true}}}});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(error_of(a), "out of memory: the request is too large");
  Answer b = send({{"key", key}, {"id", 2}, {"cmd", "plugin:echo|boom"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(error_of(b), "internal error");
}

TEST_F(DispatchTest, OwnCommandsAnswerWithoutTheCapability) {
  // "hello" has no entry in the capability, so this answer shows that own commands do not need
  // one. "Hello" differs only in case and is not found.
  Answer a = send({{"key", key}, {"id", 1}, {"cmd", "hello"}, {"args", {{"ignored", true}}}});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(std::get<nlohmann::json>(a.result), "world");
  Answer b = send({{"key", key}, {"id", 2}, {"cmd", "Hello"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(error_of(b), "Command Hello not found");
}

TEST_F(DispatchTest, RequestsWithoutTheKeyReachNothing) {
  // The rows are no key, a wrong key, and the right key with one character added, which a
  // comparison by prefix would let through. The last one asks for "hello", so own commands are
  // covered by the key as well.
  for (const auto& message : {nlohmann::json{{"id", 1}, {"cmd", "plugin:echo|say"}, {"args", {}}},
                              nlohmann::json{{"key", "forged-key-0000000000"}, {"id", 1}, {"cmd", "plugin:echo|say"}},
                              nlohmann::json{{"key", key + "x"}, {"id", 1}, {"cmd", "hello"}}}) {
    Answer a = send(message);
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(error_of(a).empty());
  }
  EXPECT_EQ(echo->calls, 0);
}

TEST_F(DispatchTest, RefusalTextsAndScope) {
  // "secret" belongs to the service but has no grant, while "ghost" has a grant but no service.
  // The third request names a granted command but comes from the page "other".
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|secret"}, {"args", {}}})),
            "Command plugin:echo|secret not allowed by ACL");
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:ghost|boo"}, {"args", {}}})),
            "plugin ghost not found");
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|say"}, {"args", {}}},
                          {"other", "other", true, ""})),
            "Command plugin:echo|say not allowed by ACL");
  EXPECT_EQ(echo->calls, 0);

  // The service sees the bare "say" without its plugin prefix, and the scope's "$HOME/x" arrives
  // unexpanded.
  Answer ok = send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|say"}, {"args", {{"text", "hi"}}}});
  ASSERT_EQ(ok.count, 1);
  auto json = std::get<nlohmann::json>(ok.result);
  EXPECT_EQ(json["cmd"], "say");
  EXPECT_EQ(json["args"]["text"], "hi");
  EXPECT_EQ(json["scope"][0]["path"], "$HOME/x");
}

TEST_F(DispatchTest, ForeignPagesGetNoAnswerFromAnything) {
  int shellCalls = 0;
  dispatcher->add_shell_command("pigmora:keep", [&](const nlohmann::json&) -> CommandResult {
    ++shellCalls;
    return nlohmann::json(true);
  });
  // These requests carry the right key, so the refusal depends on the page alone. Own, service and
  // shell commands get the same text, which does not reveal which of them exist.
  const PageInfo foreign{"main", "main", false, "http://127.0.0.1:1/x.html"};
  for (const char* cmd : {"hello", "app_version", "plugin:echo|say", "pigmora:keep"}) {
    Answer a = send({{"key", key}, {"id", 1}, {"cmd", cmd}, {"args", nlohmann::json::object()}}, foreign);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(error_of(a), "Invalid request") << cmd;
  }
  EXPECT_EQ(echo->calls, 0);
  EXPECT_EQ(shellCalls, 0);
  // The same command from the app's own page does run, so the zero above was not caused by a
  // missing registration.
  Answer own = send({{"key", key}, {"id", 2}, {"cmd", "pigmora:keep"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(std::get<nlohmann::json>(own.result), true);
  EXPECT_EQ(shellCalls, 1);
  // The key still guards the shell's own commands.
  EXPECT_FALSE(error_of(send({{"id", 3}, {"cmd", "pigmora:keep"}, {"args", nlohmann::json::object()}})).empty());
  EXPECT_EQ(shellCalls, 1);
}

TEST(Dispatch, AppOriginIsExact) {
  EXPECT_TRUE(is_app_origin("pigmo://localhost/index.html", "pigmo://localhost"));
  EXPECT_TRUE(is_app_origin("pigmo://localhost", "pigmo://localhost"));
  // This address and the next begin with the full origin, so a plain prefix test would accept
  // them. In the accepted cases a slash or the end of the text follows the origin.
  EXPECT_FALSE(is_app_origin("pigmo://localhost.evil/index.html", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("pigmo://localhost:8080/", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("https://example.com/", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("", "pigmo://localhost"));
}

TEST(Dispatch, RepliesCarryJsonOrBytes) {
  EXPECT_EQ(encode_reply(nlohmann::json("11.0.0")), R"({"ok":"11.0.0"})");
  EXPECT_EQ(encode_reply(nlohmann::json(nullptr)), R"({"ok":null})");
  // The bytes 00 FF 01 are "AP8B" in base64. They travel under "bytes" instead of "ok", so the
  // page can tell them from a JSON string.
  EXPECT_EQ(encode_reply(Bytes{0, 255, 1}), R"({"bytes":"AP8B"})");
  // Invalid UTF-8 from a server or a file name never makes the reply throw.
  EXPECT_EQ(encode_reply(nlohmann::json{{"statusText", "OK \xFF"}}), "{\"ok\":{\"statusText\":\"OK \xEF\xBF\xBD\"}}");
}

TEST(BridgeScript, EmbedsKeyAndSecretsAsLiteralsForOneOrigin) {
  // The quote in the key has to come out escaped, or it would end the script's string literal
  // early.
  BridgeStorage storage{{"0123", "4567"}, false, {"The key file /tmp/__KEY__ could not be read"}};
  std::string script = bridge_script("ab\"c", storage, "pigmo://localhost");
  EXPECT_NE(script.find(R"(const key = "ab\"c";)"), std::string::npos);
  EXPECT_NE(script.find(R"("secrets":["0123","4567"])"), std::string::npos);
  EXPECT_NE(script.find(R"(if (location.origin !== "pigmo://localhost") return;)"), std::string::npos);
  EXPECT_NE(script.find("messageHandlers.pigmoraIpc"), std::string::npos);
  // A placeholder's text inside the data stays as it is.
  EXPECT_NE(script.find("/tmp/__KEY__ could"), std::string::npos);
  EXPECT_EQ(script.find("const key = __KEY__"), std::string::npos);
  EXPECT_EQ(script.find("__STORAGE__"), std::string::npos);
}

TEST(Downloads, NamesStayInsideTheFolderAndNeverOverwrite) {
  // What follows the last slash or backslash is kept, then leading dots and the newline are
  // dropped. A name with nothing left, such as "..", becomes "download".
  const std::pair<const char*, const char*> names[] = {
      {"palette.json", "palette.json"}, {"../../etc/passwd", "passwd"}, {"a/b\\c.css", "c.css"},
      {"..", "download"},               {"", "download"},               {".hidden", "hidden"},
      {"x\ny.txt", "xy.txt"},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(safe_download_name(in), out) << in;

  // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/pigmora-dl-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p.json");
  std::ofstream(dir / "p.json") << "old";
  // The number goes before the extension and rises until the name is free.
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p (1).json");
  std::ofstream(dir / "p (1).json") << "old";
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p (2).json");
  // A dangling link has to count as taken, although an existence test that follows links finds
  // nothing there. Writing through it would create the link's target outside the folder.
  std::filesystem::create_symlink("/nonexistent", dir / "link.txt");
  EXPECT_EQ(unique_download_path(dir, "link.txt"), dir / "link (1).txt");
  std::filesystem::remove_all(dir);
}

TEST(Downloads, TheOutcomeReachesThePageAsOneEventOfPlainJson) {
  struct Case {
    const char* name;
    std::string path;
    std::string error;
    std::string detail;
  };
  const Case table[] = {
      {"landed", "/home/u/Downloads/p (1).json", "",
       R"({"error":null,"path":"/home/u/Downloads/p (1).json","url":"blob:pigmo://localhost/1"})"},
      {"failed", "/home/u/Downloads/p.json", "disk full",
       R"({"error":"disk full","path":"/home/u/Downloads/p.json","url":"blob:pigmo://localhost/1"})"},
      // Quotes stay inside the string; bytes that are no UTF-8 are replaced.
      {"hostile name", "/d/\"</script>\xff.json", "",
       R"({"error":null,"path":"/d/\"</script>\ufffd.json","url":"blob:pigmo://localhost/1"})"},
  };
  for (const auto& c : table) {
    const auto script = download_outcome_script("blob:pigmo://localhost/1", c.path, c.error);
    EXPECT_EQ(script, "window.dispatchEvent(new CustomEvent(\"pigmora-download\", { detail: " + c.detail + " }));")
        << c.name;
  }
}

TEST(StorageSecret, TheSameKeyWrittenDifferentlyIsTheSameKey) {
  const std::string key(64, 'a');
  // Letter case, surrounding blanks and line ends do not matter, but length and digits do. The
  // refused rows have 63 digits, 65 digits, a "g" at the end, a blank in the middle, and no text.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {key, key},
      {std::string(64, 'A'), key},
      {key + "\r\n", key},
      {"  \t" + key + " \n", key},
      {"0123456789ABCDEFabcdef0123456789abcdef0123456789ABCDEF0123456789",
       "0123456789abcdefabcdef0123456789abcdef0123456789abcdef0123456789"},
      {key.substr(1), std::nullopt},
      {key + "0", std::nullopt},
      {std::string(63, 'a') + "g", std::nullopt},
      {std::string(32, 'a') + " " + std::string(32, 'a'), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(normalize_secret(text), expected) << text;
}

class StorageSecretFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pigmora-secret-XXXXXX";
    dir = mkdtemp(tmpl);
    // The "app" folder is not made here, so a test that stores a key without making it also shows
    // that storing creates the folder.
    source = {false, dir / "app" / "storage-secret"};
  }
  void TearDown() override {
    // One test leaves the file with mode 000, so access is restored before removal. The error code
    // keeps this call from throwing when there is no file.
    std::error_code ec;
    std::filesystem::permissions(source.fallbackFile, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir);
  }
  std::string file_text() const {
    std::ifstream in(source.fallbackFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir;
  StorageSecretSource source;
};

TEST_F(StorageSecretFile, ANewKeyOnlyWhenNoneExistsAndStoredOnceKept) {
  // With no file there is a new key marked fresh, held only in memory. Loading must not write it;
  // keep_storage_secret does that.
  StorageSecrets first = load_storage_secrets(source);
  ASSERT_TRUE(first.fresh);
  ASSERT_EQ(first.known.size(), 1u);
  EXPECT_TRUE(first.problems.empty());
  EXPECT_FALSE(std::filesystem::exists(source.fallbackFile)) << "stored only once the page keeps it";
  EXPECT_EQ(keep_storage_secret(source, first, first.known[0]), "");
  EXPECT_EQ(file_text(), first.known[0] + "\n");
  // The whole mode is compared, so a single extra bit for the group or others fails the test.
  EXPECT_EQ(std::filesystem::status(source.fallbackFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  StorageSecrets again = load_storage_secrets(source);
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(again.known, first.known);
  // A well-formed key that was not among the loaded ones is refused with a message, and a
  // non-empty return means failure.
  EXPECT_NE(keep_storage_secret(source, again, std::string(64, 'f')), "") << "only a known key is kept";
}

TEST_F(StorageSecretFile, KeepingAnOlderKeyListsTheOthersAfterIt) {
  const std::string a(64, 'a'), b(64, 'b');
  std::filesystem::create_directories(source.fallbackFile.parent_path());
  // An upper-case key with a Windows line end, a blank line, then an indented key. Loading has to
  // normalize both keys, keep their order and skip the blank line.
  std::ofstream(source.fallbackFile) << std::string(64, 'A') << "\r\n\n  " << b << "  \r\n";
  StorageSecrets secrets = load_storage_secrets(source);
  EXPECT_EQ(secrets.known, (std::vector<std::string>{a, b}));
  // Keeping b moves it to the front and leaves a on the line after it, so no known key is lost.
  EXPECT_EQ(keep_storage_secret(source, secrets, b), "");
  EXPECT_EQ(file_text(), b + "\n" + a + "\n");
}

TEST_F(StorageSecretFile, WhatCannotBeReadIsToldAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* problem;
  };
  // In the second-line row a good first key does not rescue the file, which is refused as a whole.
  // The row holding only a newline shows that an existing file without a key is a problem to
  // report, not a reason to make a new key.
  const Case cases[] = {
      {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, "is a folder"},
      {"damaged", [](const std::filesystem::path& p) { std::ofstream(p) << "not a key\n"; }, "does not hold a key"},
      {"damaged second line",
       [](const std::filesystem::path& p) { std::ofstream(p) << std::string(64, 'a') << "\nzz\n"; },
       "does not hold a key"},
      {"empty", [](const std::filesystem::path& p) { std::ofstream(p) << "\n"; }, "does not hold a key"},
  };
  for (const auto& c : cases) {
    // remove_all rather than remove, and before each row, because the row before may have left a
    // folder or a file at this path.
    std::filesystem::remove_all(source.fallbackFile);
    std::filesystem::create_directories(source.fallbackFile.parent_path());
    c.make(source.fallbackFile);
    // A folder has no text to read, so a marker takes its place. Comparing before and after then
    // also notices if the folder was replaced by a file.
    const std::string before =
        std::filesystem::is_directory(source.fallbackFile) ? std::string("<folder>") : file_text();
    StorageSecrets secrets = load_storage_secrets(source);
    EXPECT_FALSE(secrets.fresh) << c.name;
    EXPECT_TRUE(secrets.known.empty()) << c.name;
    ASSERT_EQ(secrets.problems.size(), 1u) << c.name;
    // The message has to name both the path and the cause, since the page is told nothing else
    // about this file.
    EXPECT_NE(secrets.problems[0].find(source.fallbackFile.string()), std::string::npos) << c.name;
    EXPECT_NE(secrets.problems[0].find(c.problem), std::string::npos) << c.name << ": " << secrets.problems[0];
    EXPECT_FALSE(secrets.fileWritable) << c.name;
    const std::string after =
        std::filesystem::is_directory(source.fallbackFile) ? std::string("<folder>") : file_text();
    EXPECT_EQ(after, before) << c.name;
  }
  // Mode 000 stops only a reader without the override capability.
  if (::geteuid() != 0) {
    std::filesystem::remove_all(source.fallbackFile);
    // The content is a valid key, so the problem reported below can come only from the file mode.
    std::ofstream(source.fallbackFile) << std::string(64, 'a') << "\n";
    ::chmod(source.fallbackFile.c_str(), 0);
    StorageSecrets secrets = load_storage_secrets(source);
    EXPECT_TRUE(secrets.known.empty());
    ASSERT_EQ(secrets.problems.size(), 1u);
    EXPECT_NE(secrets.problems[0].find("Permission denied"), std::string::npos);
  }
}

TEST(Instance, LoopbackAddressesOnly) {
  // The port must be a whole number from 1 to 65535, and an IPv6 host needs its brackets. Wildcard
  // addresses are refused because a server bound to them is reachable from outside the machine.
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:9222", true},  {"127.1.2.3:1", true},     {"[::1]:9222", true},      {"localhost:65535", true},
      {"0.0.0.0:9222", false},   {"192.168.1.4:9222", false}, {"[::]:9222", false},   {"example.com:9222", false},
      {"127.0.0.1", false},      {"127.0.0.1:", false},      {"127.0.0.1:0", false},     {"127.0.0.1:65536", false},
      {"127.0.0.1:92x", false},  {"::1:9222", false},        {"", false},                {"[::1]9222", false},
  };
  for (const auto& [address, loopback] : cases) EXPECT_EQ(is_loopback_address(address), loopback) << address;
}

TEST(Instance, AutomationOnlyForTheDriverOnLoopback) {
  // The address and the parent's name must both fit. The refused rows break one at a time: another
  // parent, an unknown parent, an address that is not loopback, and no address.
  EXPECT_TRUE(automation_allowed("127.0.0.1:4444", std::string("WebKitWebDriver")));
  EXPECT_FALSE(automation_allowed("127.0.0.1:4444", std::string("bash")));
  EXPECT_FALSE(automation_allowed("127.0.0.1:4444", std::nullopt));
  EXPECT_FALSE(automation_allowed("10.0.0.2:4444", std::string("WebKitWebDriver")));
  EXPECT_FALSE(automation_allowed(nullptr, std::string("WebKitWebDriver")));
  // This test's own parent is whatever ran it, never the driver.
  EXPECT_NE(parent_executable_name(), std::optional<std::string>("WebKitWebDriver"));
}

TEST(Instance, TheLockIsHeldOnceAndTheFolderMade) {
  char tmpl[] = "/tmp/pigmora-lock-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  // "data" does not exist yet, so taking the lock also has to create it.
  const std::string path = (dir / "data" / "instance.lock").string();
  EXPECT_EQ(hold_instance_lock(path), 0);
  // A second holder, even in this process, finds it taken.
  EXPECT_EQ(hold_instance_lock(path), EWOULDBLOCK);
  // Another path is a separate lock, so the one still held does not block it.
  EXPECT_EQ(hold_instance_lock((dir / "other.lock").string()), 0);
  std::filesystem::remove_all(dir);
}

TEST(Instance, DataFolderOfAnotherProcess) {
  // An empty value falls back to the home folder just like an unset one, instead of being used as
  // a path.
  EXPECT_EQ(user_data_dir_of("/x/data", "/home/u"), "/x/data");
  EXPECT_EQ(user_data_dir_of(nullptr, "/home/u"), "/home/u/.local/share");
  EXPECT_EQ(user_data_dir_of("", "/home/u"), "/home/u/.local/share");
}

}  // namespace
}  // namespace pigmora::shell
