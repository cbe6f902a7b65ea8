// The access test over the program's real capability.
#include <gtest/gtest.h>

#include "host/config/capability.h"
#include "host/config/command_tables.h"
#include "host/shell/access/access.h"
#include "host/shell/access/path_scope.h"
#include "host/shell/access/test_support.h"
#include "host/shell/access/url_scope.h"

namespace pigmora::shell {
namespace {

const config::Capability& capability() {
  static const config::Capability c = config::build_capability();
  return c;
}

// Every service of the configuration's tables is registered except tray.
const std::vector<std::string>* registered(std::string_view service) {
  static const auto table = [] {
    std::map<std::string, std::vector<std::string>, std::less<>> t;
    for (const auto& s : config::service_commands()) {
      if (s.service == "tray") continue;
      auto& names = t[std::string(s.service)];
      for (const auto& c : s.commands) names.emplace_back(c.name);
    }
    return t;
  }();
  auto it = table.find(service);
  return it == table.end() ? nullptr : &it->second;
}

AccessDecision decide(std::string_view cmd, std::string_view window = "main", bool local = true) {
  return check_access(capability(), AccessRequest{cmd, window, window, local, ""}, registered);
}

std::string outcome(const AccessDecision& d) {
  if (const auto* r = std::get_if<AccessRefused>(&d)) return r->message;
  return std::holds_alternative<OwnCommand>(d) ? "own" : "granted";
}

TEST(AccessWithConfiguredCapability, RefusalTable) {
  const std::pair<std::string_view, std::string> table[] = {
      {"plugin:dialog|message", "Command plugin:dialog|message not allowed by ACL"},
      {"plugin:dialog|ask", "Command plugin:dialog|ask not allowed by ACL"},
      {"plugin:dialog|save", "granted"},
      {"plugin:dialog|open", "granted"},
      {"plugin:tray|new", "plugin tray not found"},
      {"plugin:fs|read_dir", "Command plugin:fs|read_dir not allowed by ACL"},
      {"plugin:fs|remove", "Command plugin:fs|remove not allowed by ACL"},
      {"plugin:fs|write_text_file", "granted"},
      {"plugin:fs|write_file", "granted"},
      {"plugin:fs|read_text_file", "granted"},
      {"plugin:shell|execute", "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:shell|open", "granted"},
      {"plugin:http|fetch", "granted"},
      {"plugin:os|hostname", "granted"},
      {"plugin:screen|pick_color", "granted"},
      {"plugin:screen|capture", "Command plugin:screen|capture not allowed by ACL"},
      {"pick_color", "own"},
      {"publisher", "own"},
      {"app_build_id", "own"},
      {"app_version", "own"},
  };
  for (const auto& [cmd, expected] : table) EXPECT_EQ(outcome(decide(cmd)), expected) << cmd;
}

TEST(AccessWithConfiguredCapability, EveryAllowedCommandPassesOnlyForMainAndTheAppOrigin) {
  for (const auto& [key, grants] : capability().allowedCommands) {
    const auto d = decide(key);
    if (key.starts_with("plugin:tray|")) {
      EXPECT_EQ(outcome(d), "plugin tray not found") << key;
    } else {
      EXPECT_EQ(outcome(d), "granted") << key;
    }
    EXPECT_EQ(outcome(decide(key, "other")), "Command " + key + " not allowed by ACL");
    EXPECT_EQ(outcome(decide(key, "main", false)), "Command " + key + " not allowed by ACL");
  }
}

TEST(AccessWithConfiguredCapability, FileWritesFollowTheResolvedScope) {
  testing::TempDir root;
  const auto home = root.make_dir("home");
  root.make_dir("home/Documents");
  const auto outside = root.make_dir("elsewhere");
  BaseDirs dirs;
  dirs.folders = {{"HOME", home}, {"DOWNLOAD", root.make_dir("home/Downloads")},
                  {"DOCUMENT", root.make_dir("moved/Documents")}};
  FsScope scope(dirs);

  const auto granted = std::get<AccessGranted>(decide("plugin:fs|write_text_file"));
  auto allowed = [&](const std::string& path) { return scope.allowed_path(path, granted.scope).has_value(); };
  EXPECT_TRUE(allowed(home + "/Documents/Pigmora/palette.json"));
  EXPECT_FALSE(allowed(home + "/Documents/palette.json"));
  EXPECT_TRUE(allowed(home + "/Documents/Pigmora"));  // mkdir of the folder itself
  EXPECT_TRUE(allowed(home + "/Documents/Pigmora/a/b/c/deep.json"));
  EXPECT_TRUE(allowed(home + "/Pigmora-Backups/studio.quorvel-backup"));
  EXPECT_TRUE(allowed(home + "/Downloads/export.css"));
  // The system's documents folder lies elsewhere; the entries still mean
  // Documents directly under the home folder.
  EXPECT_FALSE(allowed(root / "moved/Documents/Pigmora/palette.json"));

  EXPECT_FALSE(allowed(outside + "/picked.json"));
  ASSERT_TRUE(scope.add_path(outside + "/picked.json"));
  EXPECT_TRUE(allowed(outside + "/picked.json"));
  EXPECT_FALSE(allowed(outside + "/sibling.json"));
}

TEST(AccessWithConfiguredCapability, HttpFetchesFollowTheResolvedScope) {
  const auto granted = std::get<AccessGranted>(decide("plugin:http|fetch"));
  const UrlScope scope(granted.scope);
  EXPECT_FALSE(scope.allows("http://example.com/"));
  EXPECT_FALSE(scope.allows("http://127.0.0.1:8080/"));
  EXPECT_TRUE(scope.allows("http://localhost/"));
  EXPECT_TRUE(scope.allows("http://localhost:1/"));
  EXPECT_TRUE(scope.allows("http://localhost:65535/api"));
  EXPECT_TRUE(scope.allows("https://example.com/palette.json"));
}

}  // namespace
}  // namespace pigmora::shell
