#include "host/shell/access/access.h"

#include <gtest/gtest.h>

namespace pigmora::shell {
namespace {

using config::Capability;
using config::CommandGrant;
using config::ScopeSet;

CommandGrant grant(std::optional<std::uint32_t> scopeId = std::nullopt, std::string window = "main") {
  CommandGrant g;
  g.windowPatterns = {std::move(window)};
  g.scopeId = scopeId;
  return g;
}

// A small capability shaped like the program's: one grant or two, the HTTP
// commands carrying a command scope in their second grant, a global fs scope,
// and tray allowed although no tray service is registered.
Capability test_capability() {
  Capability c;
  for (const char* cmd : {"exists", "mkdir", "open", "read_file", "read_text_file", "write", "write_file",
                          "write_text_file"}) {
    c.allowedCommands[std::string("plugin:fs|") + cmd] = {grant()};
  }
  c.allowedCommands["plugin:dialog|open"] = {grant()};
  c.allowedCommands["plugin:dialog|save"] = {grant()};
  c.allowedCommands["plugin:http|fetch"] = {grant(), grant(1)};
  c.allowedCommands["plugin:os|arch"] = {grant(), grant()};
  c.allowedCommands["plugin:os|secret"] = {grant()};  // allowed, but unknown to the service
  c.allowedCommands["plugin:tray|new"] = {grant()};
  c.allowedCommands["plugin:window|title"] = {grant(std::nullopt, "main-*")};
  c.commandScopes[1] = ScopeSet{{{{"url", "https://*"}}, {{"url", "http://localhost:*"}}}, {}};
  c.globalScopes["fs"] = ScopeSet{{{{"path", "$HOME/Documents/Pigmora"}}, {{"path", "$DOWNLOAD/**"}}}, {}};
  return c;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& registered() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> services{
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"fs", {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "remove", "write",
              "write_file", "write_text_file"}},
      {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
      {"os", {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version"}},
      {"window", {"title"}},
  };
  return services;
}

const std::vector<std::string>* lookup(std::string_view service) {
  auto it = registered().find(service);
  return it == registered().end() ? nullptr : &it->second;
}

AccessDecision decide(const Capability& c, std::string_view cmd, std::string_view window = "main",
                      bool local = true) {
  return check_access(c, AccessRequest{cmd, window, window, local, "https://example.com/"}, lookup);
}

std::string refusal(const AccessDecision& d) {
  if (const auto* r = std::get_if<AccessRefused>(&d)) return r->message;
  return std::holds_alternative<OwnCommand>(d) ? "<own>" : "<granted>";
}

TEST(AccessTest, AnswersEachRefusalWithItsText) {
  const auto c = test_capability();
  struct Case {
    std::string_view cmd, window;
    bool local;
    std::string expected;
  };
  const Case table[] = {
      {"plugin:dialog|message", "main", true, "Command plugin:dialog|message not allowed by ACL"},
      {"plugin:fs|read_dir", "main", true, "Command plugin:fs|read_dir not allowed by ACL"},
      {"plugin:fs|remove", "main", true, "Command plugin:fs|remove not allowed by ACL"},
      {"plugin:nothing|at_all", "main", true, "Command plugin:nothing|at_all not allowed by ACL"},
      {"plugin:fs|write_file", "other", true, "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:fs|write_file", "main", false, "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:tray|new", "main", true, "plugin tray not found"},
      {"plugin:os|secret", "main", true, "Command secret not found"},
      {"plugin:window|title", "main", true, "Command plugin:window|title not allowed by ACL"},
      {"plugin:", "main", true, "Command plugin: not allowed by ACL"},
  };
  for (const auto& t : table) {
    EXPECT_EQ(refusal(decide(c, t.cmd, t.window, t.local)), t.expected) << t.cmd << " from " << t.window;
  }
}

TEST(AccessTest, PassesOwnCommandsUntested) {
  const auto c = test_capability();
  for (std::string_view cmd : {"publisher", "app_build_id", "app_version", "anything_else", "plugin"}) {
    EXPECT_TRUE(std::holds_alternative<OwnCommand>(decide(c, cmd, "no-window", false))) << cmd;
  }
}

TEST(AccessTest, GrantsWithTheServiceAndCommandNames) {
  const auto d = decide(test_capability(), "plugin:fs|write_text_file");
  const auto* g = std::get_if<AccessGranted>(&d);
  ASSERT_NE(g, nullptr) << refusal(d);
  EXPECT_EQ(g->service, "fs");
  EXPECT_EQ(g->command, "write_text_file");
}

TEST(AccessTest, ResolvesTheScopeFromMatchingGrantsAndTheGlobalScope) {
  auto c = test_capability();
  {
    const auto d = decide(c, "plugin:fs|mkdir");
    const auto& scope = std::get<AccessGranted>(d).scope;
    EXPECT_EQ(scope.allow, c.globalScopes["fs"].allow);
    EXPECT_TRUE(scope.deny.empty());
  }
  {
    // The grant without a scope adds nothing; http has no global scope.
    const auto d = decide(c, "plugin:http|fetch");
    const auto& scope = std::get<AccessGranted>(d).scope;
    EXPECT_EQ(scope.allow, c.commandScopes[1].allow);
  }
  {
    // Scopes of several grants add up, together with the global entry.
    c.commandScopes[2] = ScopeSet{{{{"path", "/a"}}}, {{{"path", "/a/secret"}}}};
    c.allowedCommands["plugin:fs|exists"] = {grant(2), grant(1), grant(2, "elsewhere")};
    const auto d = decide(c, "plugin:fs|exists");
    const auto& scope = std::get<AccessGranted>(d).scope;
    ASSERT_EQ(scope.allow.size(), 1u + 2u + 2u);
    EXPECT_EQ(scope.allow.front(), (nlohmann::json{{"path", "/a"}}));
    EXPECT_EQ(scope.deny, (std::vector<nlohmann::json>{{{"path", "/a/secret"}}}));
  }
}

TEST(AccessTest, MatchesWindowsByGlobAndViewsByTheirOwnPatterns) {
  auto c = test_capability();
  EXPECT_TRUE(std::holds_alternative<AccessGranted>(decide(c, "plugin:window|title", "main-2")));
  CommandGrant viewOnly;
  viewOnly.viewPatterns = {"preview"};
  c.allowedCommands["plugin:os|arch"] = {viewOnly};
  EXPECT_TRUE(std::holds_alternative<AccessGranted>(
      check_access(c, AccessRequest{"plugin:os|arch", "side", "preview", true, ""}, lookup)));
  EXPECT_TRUE(std::holds_alternative<AccessRefused>(
      check_access(c, AccessRequest{"plugin:os|arch", "main", "main", true, ""}, lookup)));
}

TEST(AccessTest, RemotePagesNeedARemoteGrant) {
  auto c = test_capability();
  CommandGrant remote = grant();
  remote.origin.local = false;
  remote.origin.remoteUrls = {"https://example.com/*"};
  c.allowedCommands["plugin:os|arch"] = {remote};
  auto ask = [&](bool local, std::string_view url) {
    return check_access(c, AccessRequest{"plugin:os|arch", "main", "main", local, url}, lookup);
  };
  EXPECT_TRUE(std::holds_alternative<AccessGranted>(ask(false, "https://example.com/page")));
  EXPECT_TRUE(std::holds_alternative<AccessRefused>(ask(false, "https://evil.example/page")));
  EXPECT_TRUE(std::holds_alternative<AccessRefused>(ask(true, "https://example.com/page")));
}

TEST(AccessTest, DeniedGrantsWinOverAllowedOnes) {
  auto c = test_capability();
  c.deniedCommands["plugin:fs|exists"] = {grant()};
  EXPECT_EQ(refusal(decide(c, "plugin:fs|exists")), "Command plugin:fs|exists not allowed by ACL");
  EXPECT_TRUE(std::holds_alternative<AccessGranted>(decide(c, "plugin:fs|mkdir")));
}

TEST(AccessTest, WithoutALookupNoServiceIsFound) {
  const auto d = check_access(test_capability(), AccessRequest{"plugin:fs|exists", "main", "main", true, ""}, {});
  EXPECT_EQ(refusal(d), "plugin fs not found");
}

TEST(GlobMatch, MatchesLabels) {
  struct Case {
    std::string_view pattern, text;
    bool match;
  };
  const Case table[] = {
      {"main", "main", true},      {"main", "main2", false},   {"main", "Main", false},
      {"*", "", true},             {"*", "anything", true},    {"main-*", "main-", true},
      {"main-*", "main-7", true},  {"main-*", "main", false},  {"*-view", "a-b-view", true},
      {"m?in", "main", true},      {"m?in", "min", false},     {"a*b*c", "abbbc", true},
      {"a*b*c", "acb", false},     {"**", "x", true},          {"", "", true},
      {"", "x", false},            {"*a", "bbbb", false},      {"*ab", "aab", true},
  };
  for (const auto& c : table) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

TEST(GlobMatch, StaysFastOnPathologicalInput) {
  const std::string pattern = std::string(50, '*') + "b";
  const std::string text(100000, 'a');
  EXPECT_FALSE(glob_match(pattern, text));
}

}  // namespace
}  // namespace pigmora::shell
