// The file path test and the file service's working scope.
//
// Paths are normalised before they are matched: `.`, `..`, repeated
// separators and symbolic links are resolved against the real file system, so
// a path that passes names a location inside the scope, not merely a text that
// looks like one.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/config/capability.h"

namespace pigmora::shell {

// System folders for the base-folder variables of path patterns, keyed by the
// variable's name without '$' ("HOME", "DOWNLOAD", "DOCUMENT", "APPDATA", …).
// The shell fills in the folders it can resolve; a pattern naming a variable
// that is not given matches nothing.
struct BaseDirs {
  std::map<std::string, std::string, std::less<>> folders;
};

// The real absolute location a path names: the longest existing prefix
// resolved with realpath, the rest appended as written. Refused (nullopt):
// relative paths, NUL bytes, paths of PATH_MAX bytes or more, `..` below the
// existing prefix, a dangling symbolic link, and prefixes that cannot be
// resolved for another reason (permissions, loops).
std::optional<std::string> normalize_path(std::string_view path);

// One set of compiled allow/deny patterns ({"path": "..."} objects).
// `**` matches any number of folder levels, `*` any text within one folder
// name; a pattern without a wildcard matches that folder or file itself.
class PathPatterns {
 public:
  PathPatterns(const config::ScopeSet& scope, const BaseDirs& dirs);
  bool allows(std::string_view normalisedPath) const;
  bool denies(std::string_view normalisedPath) const;

 private:
  struct Pattern {
    std::vector<std::string> segments;  // "**" stands for any number of levels
  };
  static std::optional<Pattern> compile(const nlohmann::json& entry, const BaseDirs& dirs);
  static bool match(const Pattern& pattern, std::string_view path);

  std::vector<Pattern> allow_;
  std::vector<Pattern> deny_;
};

std::string forbidden_path_message(std::string_view path);

// The file service's working scope: its configured entries plus each file the
// user picked in a dialog during this run. Shared by the dialog service (which
// adds) and the file service (which tests), from any thread.
class FsScope {
 public:
  explicit FsScope(BaseDirs dirs, config::ScopeSet initial = {});

  // Allows exactly this one file from now on. False when the path cannot be
  // normalised (nothing is added then).
  bool add_path(std::string_view path);

  // The normalised path to operate on when `path` may be used under the
  // working scope together with `requestScope` (the scope the access test
  // resolved for the call); nullopt when it is forbidden. Deny patterns win
  // over everything, picked files included.
  std::optional<std::string> allowed_path(std::string_view path,
                                          const config::ScopeSet& requestScope = {}) const;

  const BaseDirs& base_dirs() const { return dirs_; }

 private:
  BaseDirs dirs_;  // normalised at construction
  config::ScopeSet initial_;
  mutable std::shared_mutex mutex_;
  std::set<std::string, std::less<>> picked_;
};

}  // namespace pigmora::shell
