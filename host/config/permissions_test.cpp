/*
 * Checks the generated permission manifests from several sides: exact counts per service, the
 * allow and deny pair behind each command, the default sets, and the file service's scopes and
 * sets. The tests share one set of manifests, built on first use and only read afterwards, so they
 * can run in any order. Local helpers rebuild expected names and paths independently of the
 * generator's private ones. One test also compares the defaults of three core services with the
 * capability, which should list the same commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/config/capability.h"

namespace pigmora::config {
namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

// Built once and returned as const, so no test can change what another sees.
const PermissionManifests& manifests() {
  static const PermissionManifests m = build_permission_manifests();
  return m;
}

std::string hyphenated(std::string name) {
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// A command's own permissions: "allow-x" allowing it, "deny-x" denying it.
std::set<std::string> commands_of(const PermissionManifest& m) {
  // Recovers the command list from the manifest itself by collecting what the deny permissions
  // deny. The size check skips deny-webview-data-linux and deny-webview-data-windows, which share
  // the prefix but deny paths, not commands.
  std::set<std::string> commands;
  for (const auto& [name, p] : m.permissions)
    if (name.starts_with("deny-") && p.commands.deny.size() == 1) commands.insert(p.commands.deny[0]);
  return commands;
}

// The order of the items matters, because callers compare the result with a scope as a vector.
std::vector<json> paths(std::initializer_list<const char*> items) {
  std::vector<json> out;
  for (const char* p : items) out.push_back({{"path", p}});
  return out;
}

TEST(PermissionManifests, CountsPerService) {
  struct Row {
    std::size_t commands, permissions, sets, defaults;
  };
  // Permissions are normally twice the commands, one allow and one deny each. The file service is
  // the exception: 27 commands give 54, then come 11 named permissions and 75 folder scopes, 140
  // in all. Its sets are 25 folder groups times 6, plus deny-default, which is 151.
  const std::map<std::string, Row> expected{
      {"core", {0, 0, 0, 9}},          {"core:app", {15, 30, 0, 8}},
      {"core:event", {4, 8, 0, 4}},    {"core:image", {5, 10, 0, 5}},
      {"core:menu", {22, 44, 0, 22}},  {"core:path", {8, 16, 0, 8}},
      {"core:resources", {1, 2, 0, 1}}, {"core:tray", {12, 24, 0, 12}},
      {"core:webview", {18, 36, 0, 4}}, {"core:window", {78, 156, 0, 28}},
      {"dialog", {5, 10, 0, 3}},       {"fs", {27, 140, 151, 3}},
      {"http", {5, 10, 0, 5}},         {"os", {8, 16, 0, 7}},
      {"screen", {1, 2, 0, 1}},        {"shell", {5, 10, 0, 1}},
      {"updater", {4, 8, 0, 4}},
  };
  // Sixteen services from the command table plus the "core" manifest. Since each expected row is
  // looked up below, this also rules out an unlisted extra manifest.
  ASSERT_EQ(manifests().size(), 17u);
  for (const auto& [service, row] : expected) {
    SCOPED_TRACE(service);
    // An ASSERT rather than an EXPECT, because at() on the next line would throw for a missing
    // service.
    ASSERT_TRUE(manifests().contains(service));
    const auto& m = manifests().at(service);
    EXPECT_EQ(commands_of(m).size(), row.commands);
    EXPECT_EQ(m.permissions.size(), row.permissions);
    EXPECT_EQ(m.permissionSets.size(), row.sets);
    EXPECT_EQ(m.defaultSet.size(), row.defaults);
  }
}

TEST(PermissionManifests, EveryCommandHasItsAllowAndDenyPermission) {
  for (const auto& [service, m] : manifests()) {
    for (const auto& command : commands_of(m)) {
      SCOPED_TRACE(service + " " + command);
      // A missing permission makes at() throw, which fails the test.
      const Permission& allow = m.permissions.at("allow-" + hyphenated(command));
      const Permission& deny = m.permissions.at("deny-" + hyphenated(command));
      EXPECT_EQ(allow.commands.allow, Names{command});
      EXPECT_TRUE(allow.commands.deny.empty());
      EXPECT_EQ(deny.commands.deny, Names{command});
      EXPECT_TRUE(deny.commands.allow.empty());
      EXPECT_TRUE(allow.scope.allow.empty() && allow.scope.deny.empty());
    }
  }
  // Spelled-out examples guard against a naming mistake that the hyphenated helper here might
  // share with the generator.
  EXPECT_EQ(manifests().at("fs").permissions.at("allow-read-text-file").commands.allow,
            Names{"read_text_file"});
  EXPECT_EQ(manifests().at("core:window").permissions.at("deny-internal-toggle-maximize").commands.deny,
            Names{"internal_toggle_maximize"});
}

TEST(PermissionManifests, NamedDefaultSets) {
  const auto& m = manifests();
  // These comparisons are between vectors, so they fix the order of the names as well as their
  // presence.
  EXPECT_EQ(m.at("core").defaultSet,
            (Names{"core:path:default", "core:event:default", "core:window:default",
                   "core:webview:default", "core:app:default", "core:image:default",
                   "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(m.at("dialog").defaultSet, (Names{"allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(m.at("fs").defaultSet,
            (Names{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
  EXPECT_EQ(m.at("shell").defaultSet, Names{"allow-open"});
  EXPECT_EQ(m.at("core:resources").defaultSet, Names{"allow-close"});
  const auto& os = m.at("os").defaultSet;
  // The os default is checked by one absent and one present name; its size of 7 is covered by the
  // counts test.
  EXPECT_EQ(std::count(os.begin(), os.end(), "allow-hostname"), 0);
  EXPECT_EQ(std::count(os.begin(), os.end(), "allow-arch"), 1);
}

TEST(PermissionManifests, DefaultSetsNameWhatTheServiceHas) {
  for (const auto& [service, m] : manifests()) {
    // The entries of "core", such as core:path:default, name sets in other manifests and would not
    // be found in its own.
    if (service == "core") continue;
    for (const auto& name : m.defaultSet)
      EXPECT_TRUE(m.permissions.contains(name) || m.permissionSets.contains(name)) << service << " " << name;
  }
  // "every allow permission": each of these allows all of its service's commands.
  for (const char* service : {"core:event", "core:image", "core:menu", "core:path", "core:tray", "http",
                              "updater"}) {
    const auto& m = manifests().at(service);
    // Equal size together with the allow- prefix below stands in for a full comparison of names,
    // and the loop above has already shown that each name exists.
    EXPECT_EQ(m.defaultSet.size(), commands_of(m).size()) << service;
    for (const auto& name : m.defaultSet) EXPECT_TRUE(name.starts_with("allow-")) << service << " " << name;
  }
}

TEST(PermissionManifests, CoreDefaultsAreTheCapabilitysCommands) {
  const Capability capability = build_capability();
  for (const char* service : {"app", "webview", "window"}) {
    SCOPED_TRACE(service);
    std::set<std::string> fromCapability;
    // Keys look like plugin:window|title. Matching the prefix up to and including the bar keeps
    // out services whose names merely begin the same way, and the text after the bar becomes
    // allow-title.
    for (const auto& [key, grants] : capability.allowedCommands)
      if (key.starts_with(std::string("plugin:") + service + "|"))
        fromCapability.insert("allow-" + hyphenated(key.substr(key.find('|') + 1)));
    const auto& defaults = manifests().at(std::string("core:") + service).defaultSet;
    // Compared as sets, since the order of the capability's keys need not match the table's.
    EXPECT_EQ(std::set<std::string>(defaults.begin(), defaults.end()), fromCapability);
  }
}

TEST(FilePermissions, ScopePermissionsPerFolderGroup) {
  // Three scopes for each of 25 folder groups make 75. The permission called just "scope" lacks
  // the trailing hyphen, so it is not counted and is checked separately.
  const auto& p = manifests().at("fs").permissions;
  EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const auto& e) { return e.first.starts_with("scope-"); }),
            75);
  EXPECT_TRUE(p.contains("scope"));
  for (const char* name : {"read-all", "read-dirs", "read-files", "read-meta", "write-all", "write-files",
                           "create-app-specific-dirs", "read-app-specific-dirs-recursive",
                           "deny-webview-data-linux", "deny-webview-data-windows"})
    EXPECT_TRUE(p.contains(name)) << name;

  EXPECT_EQ(p.at("scope-download").scope.allow, paths({"$DOWNLOAD", "$DOWNLOAD/*"}));
  EXPECT_EQ(p.at("scope-download-index").scope.allow, paths({"$DOWNLOAD"}));
  EXPECT_EQ(p.at("scope-home-recursive").scope.allow, paths({"$HOME", "$HOME/**"}));
  EXPECT_EQ(p.at("scope-applocaldata").scope.allow, paths({"$APPLOCALDATA", "$APPLOCALDATA/*"}));
  // Pins the order in which the generator lists the application folders.
  EXPECT_EQ(p.at("scope-app-index").scope.allow,
            paths({"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}));
  EXPECT_EQ(p.at("scope-app-recursive").scope.allow.size(), 10u);
  // A scope permission carries paths only; commands come from the other member of a set.
  EXPECT_TRUE(p.at("scope-document").commands.allow.empty());

  EXPECT_EQ(p.at("create-app-specific-dirs").commands.allow, Names{"mkdir"});
  EXPECT_FALSE(p.at("deny-webview-data-linux").scope.deny.empty());
  EXPECT_FALSE(p.at("deny-webview-data-windows").scope.deny.empty());
}

TEST(FilePermissions, SetsJoinACommandPermissionWithAScope) {
  const auto& fs = manifests().at("fs");
  const auto& sets = fs.permissionSets;
  EXPECT_EQ(sets.at("allow-download-write-recursive"), (Names{"write-all", "scope-download-recursive"}));
  EXPECT_EQ(sets.at("allow-app-read"), (Names{"read-all", "scope-app"}));
  // The meta set pairs with the index scope and not with the plain one, unlike the read set above.
  EXPECT_EQ(sets.at("allow-home-meta"), (Names{"read-meta", "scope-home-index"}));
  EXPECT_EQ(sets.at("allow-temp-meta-recursive"), (Names{"read-meta", "scope-temp-recursive"}));
  EXPECT_EQ(sets.at("deny-default"), (Names{"deny-webview-data-linux", "deny-webview-data-windows"}));
  // Sets refer to permissions by name, so a misspelt member would otherwise go unnoticed when the
  // manifests are built.
  for (const auto& [set, members] : sets)
    for (const auto& member : members) EXPECT_TRUE(fs.permissions.contains(member)) << set << " " << member;

  // Every command a further permission names is a command of the service.
  const auto commands = commands_of(fs);
  for (const auto& [name, permission] : fs.permissions)
    for (const auto& command : permission.commands.allow)
      EXPECT_TRUE(commands.contains(command)) << name << " " << command;
}

}  // namespace
}  // namespace pigmora::config
