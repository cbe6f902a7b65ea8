/*
 * Checks the access tables in detail: how many commands and grants each service has, which
 * commands are present or absent, and which scopes the grants refer to. The tests read one shared
 * capability, built on first use and not changed afterwards. The last test compares it with the
 * separately built permission manifests, so the names in the two tables cannot drift apart
 * unnoticed.
 */
#include "host/config/capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pigmora::config {
namespace {

using nlohmann::json;

const Capability& capability() {
  static const Capability c = build_capability();
  return c;
}

// The prefix "plugin:" is seven characters long. In "plugin:fs|mkdir" the bar is at position 9, so
// two characters are taken, giving "fs". The key must contain both the prefix and the bar.
std::string service_of(const std::string& key) {
  return key.substr(7, key.find('|') - 7);  // after "plugin:"
}

TEST(Capability, TableSizes) {
  const auto& c = capability();
  // The 120 of the host's services and the screen picker's one.
  EXPECT_EQ(c.allowedCommands.size(), 121u);
  EXPECT_TRUE(c.deniedCommands.empty());
  EXPECT_EQ(c.commandScopes.size(), 5u);
  ASSERT_EQ(c.globalScopes.size(), 1u);
  EXPECT_EQ(c.globalScopes.begin()->first, "fs");

  std::size_t doubles = 0;
  for (const auto& [key, grants] : c.allowedCommands) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(grants.size() == 1 || grants.size() == 2);
    doubles += grants.size() == 2;
  }
  // This is the sum of the per-service double counts in the next test: 8 + 4 + 5 + 5 + 1 + 4 + 4 +
  // 28 = 59. The other 62 commands have a single grant.
  EXPECT_EQ(doubles, 59u);
}

TEST(Capability, CommandsAndDoubleGrantsPerService) {
  struct Count {
    std::size_t commands = 0;
    std::size_t doubles = 0;
    bool operator==(const Count&) const = default;
  };
  const std::map<std::string, Count> expected{
      {"app", {8, 8}},      {"dialog", {2, 0}},   {"event", {4, 4}},    {"fs", {8, 0}},
      {"http", {5, 5}},     {"image", {5, 0}},    {"menu", {22, 0}},    {"os", {8, 5}},
      {"path", {8, 0}},     {"resources", {1, 1}}, {"screen", {1, 0}},  {"shell", {1, 0}},   {"tray", {12, 0}},
      {"updater", {4, 4}},  {"webview", {4, 4}},  {"window", {28, 28}},
  };
  std::map<std::string, Count> actual;
  for (const auto& [key, grants] : capability().allowedCommands) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // The first use of a service name creates its entry with both counts at zero.
    auto& count = actual[service_of(key)];
    ++count.commands;
    count.doubles += grants.size() == 2;
  }
  for (const auto& [service, count] : expected) {
    EXPECT_EQ(actual[service].commands, count.commands) << service;
    EXPECT_EQ(actual[service].doubles, count.doubles) << service;
  }
  // Looking up an expected service above inserts it if it was absent, with zero counts that then
  // fail. After the loop the size can only differ from 16 when a service turned up that is not
  // expected.
  EXPECT_EQ(actual.size(), expected.size());
}

TEST(Capability, NamedCommands) {
  const auto& allowed = capability().allowedCommands;
  for (const char* key : {"plugin:dialog|save", "plugin:dialog|open", "plugin:fs|write_text_file",
                          "plugin:fs|write_file", "plugin:fs|read_text_file", "plugin:fs|mkdir",
                          "plugin:tray|new", "plugin:shell|open", "plugin:app|shell_version",
                          "plugin:os|hostname", "plugin:window|title", "plugin:updater|check",
                          "plugin:screen|pick_color"})
    EXPECT_TRUE(allowed.contains(key)) << key;
  // Absence is what keeps a command out of the allowed table, since its entry in deniedCommands
  // would be empty here too. The last three keys have no "plugin:" prefix and belong to no service
  // in this table.
  for (const char* key : {"plugin:dialog|message", "plugin:dialog|ask", "plugin:fs|read_dir",
                          "plugin:fs|remove", "plugin:shell|execute", "plugin:shell|spawn",
                          "plugin:window|set_title", "plugin:app|tauri_version", "publisher",
                          "app_build_id", "app_version"})
    EXPECT_FALSE(allowed.contains(key)) << key;

  // The number of grants belongs to the command and not to the service: os has five commands with
  // two grants and three with one.
  for (const char* key : {"plugin:os|arch", "plugin:os|locale", "plugin:os|os_type", "plugin:os|platform",
                          "plugin:os|version", "plugin:app|shell_version", "plugin:resources|close"})
    EXPECT_EQ(allowed.at(key).size(), 2u) << key;
  for (const char* key : {"plugin:os|hostname", "plugin:os|family", "plugin:os|exe_extension",
                          "plugin:fs|write_file", "plugin:menu|popup"})
    EXPECT_EQ(allowed.at(key).size(), 1u) << key;
}

TEST(Capability, EveryGrantIsForTheMainWindowAndTheAppsOwnPages) {
  for (const auto& [key, grants] : capability().allowedCommands) {
    for (std::size_t i = 0; i < grants.size(); ++i) {
      SCOPED_TRACE(key + " grant " + std::to_string(i));
      const CommandGrant& g = grants[i];
      EXPECT_EQ(g.windowPatterns, std::vector<std::string>{"main"});
      EXPECT_TRUE(g.viewPatterns.empty());
      EXPECT_TRUE(g.origin.local);
      EXPECT_TRUE(g.origin.remoteUrls.empty());
      // Only an HTTP command's second grant carries a scope.
      EXPECT_EQ(g.scopeId.has_value(), service_of(key) == "http" && i == 1);
    }
  }
}

TEST(Capability, HttpCommandScopes) {
  const auto& c = capability();
  const std::pair<const char*, std::uint32_t> scopeIds[] = {
      {"plugin:http|fetch", 1}, {"plugin:http|fetch_cancel", 2}, {"plugin:http|fetch_send", 3},
      {"plugin:http|fetch_read_body", 4}, {"plugin:http|fetch_cancel_body", 5}};
  for (const auto& [key, id] : scopeIds) {
    SCOPED_TRACE(key);
    const auto& grants = c.allowedCommands.at(key);
    // This has to stop the test on failure, because the second grant is indexed just below.
    ASSERT_EQ(grants.size(), 2u);
    EXPECT_EQ(grants[0].scopeId, std::nullopt);
    EXPECT_EQ(grants[1].scopeId, id);
  }
  // The vectors are compared element by element, so the order of the URLs counts as well as their
  // text.
  const std::vector<json> urls{{{"url", "https://*"}}, {{"url", "http://localhost:*"}}};
  // Each of the five scope numbers holds its own copy of the same list, so each one is checked
  // separately.
  for (std::uint32_t id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(c.commandScopes.contains(id));
    EXPECT_EQ(c.commandScopes.at(id).allow, urls);
    EXPECT_TRUE(c.commandScopes.at(id).deny.empty());
  }
}

TEST(Capability, FileScopeHasTheSixFolderEntriesInOrder) {
  const ScopeSet& fs = capability().globalScopes.at("fs");
  const std::vector<json> expected{
      {{"path", "$HOME/Documents/Pigmora"}}, {{"path", "$HOME/Documents/Pigmora/**"}},
      {{"path", "$DOWNLOAD"}},               {{"path", "$DOWNLOAD/**"}},
      {{"path", "$HOME/Pigmora-Backups"}},   {{"path", "$HOME/Pigmora-Backups/**"}}};
  EXPECT_EQ(fs.allow, expected);
  EXPECT_TRUE(fs.deny.empty());
  // Nested braces can make the JSON library build an array instead of an object. The expected list
  // is written with the same braces, so both sides could turn into arrays and still compare equal;
  // this line rules that out.
  ASSERT_TRUE(fs.allow[0].is_object());
}

// Each command key is translated into a manifest name and a permission name.
// "plugin:fs|write_text_file" becomes "allow-write-text-file" in "fs", and "plugin:window|title"
// becomes "allow-title" in "core:window".
TEST(Capability, AllowedCommandsHaveAnAllowPermissionInTheirServicesSet) {
  const auto manifests = build_permission_manifests();
  // Services in this set have their manifests under a "core:" prefix. A service left out of it by
  // mistake is looked up under its bare name.
  const std::set<std::string> builtIn{"app",       "event", "image",   "menu",  "path",
                                      "resources", "tray",  "webview", "window"};
  for (const auto& [key, grants] : capability().allowedCommands) {
    const std::string service = service_of(key);
    const std::string manifest = builtIn.contains(service) ? "core:" + service : service;
    std::string permission = "allow-" + key.substr(key.find('|') + 1);
    std::replace(permission.begin(), permission.end(), '_', '-');
    // The at() call below would throw for an unknown manifest, so the test stops here first and
    // names it.
    ASSERT_TRUE(manifests.contains(manifest)) << manifest;
    EXPECT_TRUE(manifests.at(manifest).permissions.contains(permission)) << key;
  }
}

}  // namespace
}  // namespace pigmora::config
