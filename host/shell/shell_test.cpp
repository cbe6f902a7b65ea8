#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/shell/access/request.h"
#include "host/shell/bridge_script.h"
#include "host/shell/dispatch.h"
#include "host/shell/services/downloads.h"
#include "host/shell/z85.h"

namespace pigmora::shell {
namespace {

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
  std::string a = make_request_key(), b = make_request_key();
  EXPECT_EQ(a.size(), 20u);
  EXPECT_NE(a, b);
  EXPECT_EQ(z85_decode(a)->size(), 16u);
}

// A service that records what reached it.
class EchoService : public Service {
 public:
  std::string name() const override { return "echo"; }
  std::vector<std::string> commands() const override { return {"say", "secret", "boom"}; }
  void handle(CommandCall call, Responder respond) override {
    ++calls;
    if (call.command == "boom") {
      if (call.request.args.contains("oom")) throw std::bad_alloc();
      throw 42;  // not even an exception type
    }
    respond(nlohmann::json{{"cmd", call.command}, {"args", call.request.args}, {"scope", call.scope.allow}});
  }
  int calls = 0;
};

config::Capability echo_capability() {
  config::Capability cap;
  config::CommandGrant grant{{"main"}, {}, {}, std::nullopt};
  cap.allowedCommands["plugin:echo|say"] = {grant};
  cap.allowedCommands["plugin:echo|boom"] = {grant};
  cap.allowedCommands["plugin:ghost|boo"] = {grant};
  cap.globalScopes["echo"].allow.push_back({{"path", "$HOME/x"}});
  return cap;
}

bool own_handler(OwnCommandRequest request) {
  if (request.cmd != "hello") return false;
  request.resolve(nlohmann::json("world"));
  return true;
}

struct Answer {
  int count = 0;
  CommandResult result;
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    auto service = std::make_unique<EchoService>();
    echo = service.get();
    services.push_back(std::move(service));
    dispatcher = std::make_unique<Dispatcher>(capability, services, key, own_handler,
                                              [](std::function<void()> work) { work(); });
  }
  Answer send(const nlohmann::json& message, PageInfo page = {"main", "main", true, ""}) {
    Answer answer;
    dispatcher->dispatch(message.dump(), page, [&](CommandResult r) {
      ++answer.count;
      answer.result = std::move(r);
    });
    return answer;
  }
  static std::string error_of(const Answer& a) {
    auto* e = std::get_if<CommandError>(&a.result);
    return e ? e->message : "";
  }

  std::string key = make_request_key();
  config::Capability capability = echo_capability();
  std::vector<std::unique_ptr<Service>> services;
  EchoService* echo = nullptr;
  std::unique_ptr<Dispatcher> dispatcher;
};

TEST_F(DispatchTest, ServicesThatThrowAreAnsweredWithAnError) {
  Answer a = send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|boom"}, {"args", {{"oom", true}}}});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(error_of(a), "out of memory: the request is too large");
  Answer b = send({{"key", key}, {"id", 2}, {"cmd", "plugin:echo|boom"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(error_of(b), "internal error");
}

TEST_F(DispatchTest, OwnCommandsAnswerWithoutTheCapability) {
  Answer a = send({{"key", key}, {"id", 1}, {"cmd", "hello"}, {"args", {{"ignored", true}}}});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(std::get<nlohmann::json>(a.result), "world");
  Answer b = send({{"key", key}, {"id", 2}, {"cmd", "Hello"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(error_of(b), "Command Hello not found");
}

TEST_F(DispatchTest, RequestsWithoutTheKeyReachNothing) {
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
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|secret"}, {"args", {}}})),
            "Command plugin:echo|secret not allowed by ACL");
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:ghost|boo"}, {"args", {}}})),
            "plugin ghost not found");
  EXPECT_EQ(error_of(send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|say"}, {"args", {}}},
                          {"other", "other", true, ""})),
            "Command plugin:echo|say not allowed by ACL");
  EXPECT_EQ(echo->calls, 0);

  Answer ok = send({{"key", key}, {"id", 1}, {"cmd", "plugin:echo|say"}, {"args", {{"text", "hi"}}}});
  ASSERT_EQ(ok.count, 1);
  auto json = std::get<nlohmann::json>(ok.result);
  EXPECT_EQ(json["cmd"], "say");
  EXPECT_EQ(json["args"]["text"], "hi");
  EXPECT_EQ(json["scope"][0]["path"], "$HOME/x");
}

TEST(Dispatch, AppOriginIsExact) {
  EXPECT_TRUE(is_app_origin("pigmo://localhost/index.html", "pigmo://localhost"));
  EXPECT_TRUE(is_app_origin("pigmo://localhost", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("pigmo://localhost.evil/index.html", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("pigmo://localhost:8080/", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("https://example.com/", "pigmo://localhost"));
  EXPECT_FALSE(is_app_origin("", "pigmo://localhost"));
}

TEST(Dispatch, RepliesCarryJsonOrBytes) {
  EXPECT_EQ(encode_reply(nlohmann::json("11.0.0")), R"({"ok":"11.0.0"})");
  EXPECT_EQ(encode_reply(nlohmann::json(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encode_reply(Bytes{0, 255, 1}), R"({"bytes":"AP8B"})");
  // Invalid UTF-8 from a server or a file name never makes the reply throw.
  EXPECT_EQ(encode_reply(nlohmann::json{{"statusText", "OK \xFF"}}), "{\"ok\":{\"statusText\":\"OK \xEF\xBF\xBD\"}}");
}

TEST(BridgeScript, EmbedsKeyAndSecretAsStringLiterals) {
  std::string script = bridge_script("ab\"c", "0123");
  EXPECT_NE(script.find(R"(const key = "ab\"c";)"), std::string::npos);
  EXPECT_NE(script.find(R"(const secret = "0123";)"), std::string::npos);
  EXPECT_NE(script.find("messageHandlers.pigmoraIpc"), std::string::npos);
  EXPECT_EQ(script.find("__KEY__"), std::string::npos);
}

TEST(Downloads, NamesStayInsideTheFolderAndNeverOverwrite) {
  const std::pair<const char*, const char*> names[] = {
      {"palette.json", "palette.json"}, {"../../etc/passwd", "passwd"}, {"a/b\\c.css", "c.css"},
      {"..", "download"},               {"", "download"},               {".hidden", "hidden"},
      {"x\ny.txt", "xy.txt"},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(safe_download_name(in), out) << in;

  char tmpl[] = "/tmp/pigmora-dl-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p.json");
  std::ofstream(dir / "p.json") << "old";
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p (1).json");
  std::ofstream(dir / "p (1).json") << "old";
  EXPECT_EQ(unique_download_path(dir, "p.json"), dir / "p (2).json");
  std::filesystem::create_symlink("/nonexistent", dir / "link.txt");
  EXPECT_EQ(unique_download_path(dir, "link.txt"), dir / "link (1).txt");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pigmora::shell
