/*
 * Generates the permission manifests from the service command table. Each service first gets an
 * allow and a deny permission per command, then a default set, and the file service also gets
 * folder scopes and sets that pair a command permission with a scope. Permissions, sets and
 * defaults refer to each other by name only, so a string changed in one place must be changed
 * wherever it is repeated. The result is built afresh on each call.
 */
#include <algorithm>
#include <cctype>
#include <set>

#include "host/config/capability.h"
#include "host/config/command_tables.h"

namespace pigmora::config {
namespace {

// Permission names use hyphens while commands keep their underscores: read_text_file gives
// read-text-file. Two commands differing only in that character would share one permission name.
std::string hyphenated(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

std::string allow_name(std::string_view command) { return "allow-" + hyphenated(command); }

std::vector<std::string> texts(std::initializer_list<std::string_view> items) {
  return {items.begin(), items.end()};
}

// Every service: "allow-…" and "deny-…" for each of its commands.
PermissionManifest command_permissions(const ServiceCommands& service) {
  PermissionManifest manifest;
  for (const auto& command : service.commands) {
    const std::string name(command.name);
    // The key is hyphenated but the list holds the command's real name, since the list is what
    // names the command.
    manifest.permissions["allow-" + hyphenated(name)].commands.allow = {name};
    manifest.permissions["deny-" + hyphenated(name)].commands.deny = {name};
  }
  return manifest;
}

std::vector<std::string> every_allow(const ServiceCommands& service) {
  std::vector<std::string> names;
  for (const auto& command : service.commands) names.push_back(allow_name(command.name));
  return names;
}

// Counts 1 and 2 are treated alike here; only 0 keeps a command out.
std::vector<std::string> capability_allows(const ServiceCommands& service) {
  std::vector<std::string> names;
  for (const auto& command : service.commands)
    if (command.grants > 0) names.push_back(allow_name(command.name));
  return names;
}

// Picks the default set by manifest name. A service matching no branch gets every allow
// permission, so a command added to http, for example, becomes part of its default at once,
// whereas one added to dialog or shell does not.
std::vector<std::string> default_set(const ServiceCommands& service) {
  const auto name = service.manifest;
  if (name == "core:app" || name == "core:webview" || name == "core:window")
    return capability_allows(service);
  if (name == "dialog") return texts({"allow-message", "allow-save", "allow-open"});
  // These three names are not command permissions; add_file_permissions creates them, the last one
  // as a permission set.
  if (name == "fs")
    return texts({"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
  if (name == "shell") return texts({"allow-open"});
  if (name == "os") {
    auto names = every_allow(service);
    // Erases by value, leaving 7 of the 8 os commands. If the command were renamed, this would
    // match nothing and raise no error.
    std::erase(names, "allow-hostname");
    return names;
  }
  return every_allow(service);
}

// File service: base folders, grouped.
struct FolderGroup {
  std::string name;
  std::vector<std::string> folders;
};

const std::vector<std::string>& app_folders() {
  static const std::vector<std::string> folders{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
                                                "$APPLOG"};
  return folders;
}

// Yields 25 groups: "app", which covers the five application folders together, and one for each of
// the 24 single folders. "$DOWNLOAD" loses its dollar sign and is lowercased, giving the group
// name "download".
std::vector<FolderGroup> folder_groups() {
  std::vector<FolderGroup> groups{{"app", app_folders()}};
  for (std::string_view folder :
       {"$APPCACHE", "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPLOG", "$AUDIO", "$CACHE",
        "$CONFIG", "$DATA", "$DESKTOP", "$DOCUMENT", "$DOWNLOAD", "$EXE", "$FONT", "$HOME",
        "$LOCALDATA", "$LOG", "$PICTURE", "$PUBLIC", "$RESOURCE", "$RUNTIME", "$TEMP", "$TEMPLATE",
        "$VIDEO"}) {
    std::string name(folder.substr(1));
    // Taking unsigned char matters because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    groups.push_back({name, {std::string(folder)}});
  }
  return groups;
}

std::vector<nlohmann::json> paths(const std::vector<std::string>& folders,
                                  std::initializer_list<std::string_view> suffixes) {
  std::vector<nlohmann::json> out;
  for (const auto& folder : folders)
    for (auto suffix : suffixes) out.push_back({{"path", folder + std::string(suffix)}});
  return out;
}

Permission allowing(std::vector<std::string> commands, std::vector<nlohmann::json> scope = {}) {
  Permission permission;
  permission.commands.allow = std::move(commands);
  permission.scope.allow = std::move(scope);
  return permission;
}

// Going through a std::set drops duplicates and sorts the names, so the order of the input lists
// does not survive.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> lists) {
  std::set<std::string> names;
  for (const auto& list : lists) names.insert(list.begin(), list.end());
  return {names.begin(), names.end()};
}

void add_file_permissions(PermissionManifest& fs) {
  const auto readDirs = texts({"read_dir"});
  const auto readFiles = texts({"open", "read", "read_file", "read_text_file", "read_text_file_lines",
                                "read_text_file_lines_next", "seek"});
  const auto readMeta = texts({"exists", "fstat", "lstat", "read_link", "size", "stat"});
  const auto readAll = joined({readDirs, readFiles, readMeta, texts({"watch", "unwatch"})});
  const auto writeFiles = texts({"create", "fsync", "ftruncate", "open", "seek", "truncate", "write",
                                 "write_file", "write_text_file"});
  const auto writeAll = joined({writeFiles, texts({"copy_file", "mkdir", "remove", "rename"})});

  auto& p = fs.permissions;
  p["read-dirs"] = allowing(readDirs);
  p["read-files"] = allowing(readFiles);
  p["read-meta"] = allowing(readMeta);
  p["read-all"] = allowing(readAll);
  p["write-files"] = allowing(writeFiles);
  p["write-all"] = allowing(writeAll);
  // An entry with neither commands nor paths, present so that the name exists.
  p["scope"] = Permission{};
  p["create-app-specific-dirs"] = allowing(texts({"mkdir"}), paths(app_folders(), {""}));
  // Five folders with two suffixes each make ten paths.
  p["read-app-specific-dirs-recursive"] = allowing(readAll, paths(app_folders(), {"", "/**"}));
  // Keep the page away from the browser view's own profile.
  p["deny-webview-data-linux"].scope.deny = paths({"$APPDATA/webview"}, {"/**"});
  // Like the entry before it, this carries only denied paths and no commands.
  p["deny-webview-data-windows"].scope.deny = paths({"$APPLOCALDATA/EBWebView"}, {"/**"});

  for (const auto& group : folder_groups()) {
    const std::string scope = "scope-" + group.name;
    p[scope].scope.allow = paths(group.folders, {"", "/*"});
    p[scope + "-index"].scope.allow = paths(group.folders, {""});
    p[scope + "-recursive"].scope.allow = paths(group.folders, {"", "/**"});

    const std::string set = "allow-" + group.name;
    auto& sets = fs.permissionSets;
    sets[set + "-meta"] = {"read-meta", scope + "-index"};
    sets[set + "-meta-recursive"] = {"read-meta", scope + "-recursive"};
    sets[set + "-read"] = {"read-all", scope};
    sets[set + "-read-recursive"] = {"read-all", scope + "-recursive"};
    sets[set + "-write"] = {"write-all", scope};
    sets[set + "-write-recursive"] = {"write-all", scope + "-recursive"};
  }
  fs.permissionSets["deny-default"] = texts({"deny-webview-data-linux", "deny-webview-data-windows"});
}

}  // namespace

PermissionManifests build_permission_manifests() {
  PermissionManifests manifests;
  // "core" has no commands of its own and only points at the defaults of other manifests. The list
  // is kept by hand, so a new core service must be added here as well as to the table.
  manifests["core"].defaultSet =
      texts({"core:path:default", "core:event:default", "core:window:default",
             "core:webview:default", "core:app:default", "core:image:default",
             "core:resources:default", "core:menu:default", "core:tray:default"});
  for (const auto& service : service_commands()) {
    PermissionManifest manifest = command_permissions(service);
    manifest.defaultSet = default_set(service);
    // Runs on the manifest that already holds the command permissions and adds to the same map,
    // before the manifest is moved into the result.
    if (service.manifest == "fs") add_file_permissions(manifest);
    manifests.emplace(std::string(service.manifest), std::move(manifest));
  }
  return manifests;
}

}  // namespace pigmora::config
