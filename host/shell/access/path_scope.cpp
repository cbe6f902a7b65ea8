/*
 * Decides whether a file path may be used. A path is first turned into its real absolute location,
 * then cut into folder names and compared name by name with patterns whose wildcard-free heads
 * went through the same normalisation. FsScope ties this together: base folders are normalised at
 * construction, picks when they are added, and each test looks at deny patterns, allow patterns
 * and picks in that order. The picked set is the only state that changes after construction, and
 * the mutex guards it alone.
 */
#include "host/shell/access/path_scope.h"

#include "host/shell/access/wildcard.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace pigmora::shell {

namespace {

// The views point into `path`, so its text must outlive the result. `..` is kept for the callers
// to deal with: "/a//./../b/" gives {"a", "..", "b"}, and "/" gives no segments.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    start = end + 1;
  }
  return segments;
}

// Appends segments [from, to). An empty base with an empty range gives "/", which lets
// normalize_path fall back as far as the root.
std::string join(std::string base, const std::vector<std::string_view>& segments, std::size_t from,
                 std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (base.empty() || base.back() != '/') base += '/';
    base += segments[i];
  }
  return base.empty() ? "/" : base;
}

enum class Resolve { ok, missing, failed };

Resolve real_path(const std::string& path, std::string& out) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (resolved) {
    out = resolved.get();
    return Resolve::ok;
  }
  // ENOTDIR counts as missing so that "file.txt/below" backs up to "file.txt"; other errors, such
  // as a denied permission, end the search.
  return errno == ENOENT || errno == ENOTDIR ? Resolve::missing : Resolve::failed;
}

// '*' within one folder name; every other character stands for itself.
bool segment_match(std::string_view pattern, std::string_view text) {
  return wildcard_match(
      pattern, text, [](char c) { return c == '*'; }, [](char p, char t) { return p == t; });
}

}  // namespace

std::optional<std::string> normalize_path(std::string_view path) {
  // A NUL would cut c_str() short, and the system calls would see another path than the patterns.
  if (path.empty() || path.front() != '/' || path.size() >= PATH_MAX ||
      path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto segments = split(path);

  // From the whole path backwards: usually all of it, or all but its last
  // name, exists already.
  std::string base;
  std::size_t existing = segments.size();
  // With only /home/u present, "/home/u/new/a.txt" is tried with 4, 3 and then 2 names. At 0 the
  // prefix is "/", and the loop ends there before the counter can wrap.
  for (;; --existing) {
    const auto r = real_path(join("", segments, 0, existing), base);
    if (r == Resolve::ok) break;
    if (r == Resolve::failed || existing == 0) return std::nullopt;
  }

  // The rest does not exist yet, so it has no links of its own; `..` there
  // would be resolved by nobody and is refused.
  for (std::size_t i = existing; i < segments.size(); ++i) {
    if (segments[i] == "..") return std::nullopt;
  }
  if (existing < segments.size()) {
    // Something is there although realpath found nothing: a dangling link,
    // whose target would be created by a write.
    struct stat st {};
    if (lstat(join(base, segments, existing, existing + 1).c_str(), &st) == 0) return std::nullopt;
  }
  auto result = join(base, segments, existing, segments.size());
  // Resolving a short link can lengthen the path, so the limit is tested again.
  if (result.size() >= PATH_MAX) return std::nullopt;
  return result;
}

std::string forbidden_path_message(std::string_view path) {
  return "forbidden path: " + std::string(path);
}

PathPatterns::PathPatterns(const config::ScopeSet& scope, const BaseDirs& dirs) {
  for (const auto& entry : scope.allow) {
    if (auto p = compile(entry, dirs)) allow_.push_back(std::move(*p));
  }
  for (const auto& entry : scope.deny) {
    if (auto p = compile(entry, dirs)) deny_.push_back(std::move(*p));
  }
}

std::optional<PathPatterns::Pattern> PathPatterns::compile(const nlohmann::json& entry,
                                                           const BaseDirs& dirs) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("path");
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  std::string_view text = it->get_ref<const std::string&>();

  std::string expanded;
  if (text.starts_with('$')) {
    // For "$HOME/a", end is 5: "HOME" is looked up and "/a" is kept.
    const auto end = std::min(text.find('/'), text.size());
    const auto folder = dirs.folders.find(text.substr(1, end - 1));
    if (folder == dirs.folders.end()) return std::nullopt;
    expanded = folder->second + std::string(text.substr(end));
  } else {
    expanded = std::string(text);
  }
  if (!expanded.starts_with('/')) return std::nullopt;

  const auto segments = split(expanded);
  std::size_t literal = 0;
  while (literal < segments.size() && segments[literal].find('*') == std::string_view::npos) ++literal;

  // The literal head is normalised like a tested path, so a folder reached
  // through a link (a moved Documents folder, say) still matches.
  const auto head = normalize_path(join("", segments, 0, literal));
  if (!head) return std::nullopt;
  Pattern pattern;
  for (auto s : split(*head)) pattern.segments.emplace_back(s);
  for (std::size_t i = literal; i < segments.size(); ++i) {
    // A `..` behind a wildcard has no single folder to climb from, and normalised paths hold none
    // it could match.
    if (segments[i] == "..") return std::nullopt;
    pattern.segments.emplace_back(segments[i]);
  }
  return pattern;
}

// One matcher works on two levels: over folder names with `**` as the wildcard, and through
// segment_match over characters with '*'.
bool PathPatterns::match(const Pattern& pattern, std::string_view path) {
  const auto segments = split(path);
  return wildcard_match(
      pattern.segments, segments, [](const std::string& s) { return s == "**"; },
      [](const std::string& p, const auto& t) { return segment_match(p, t); });
}

bool PathPatterns::allows(std::string_view normalisedPath) const {
  for (const auto& p : allow_) {
    if (match(p, normalisedPath)) return true;
  }
  return false;
}

bool PathPatterns::denies(std::string_view normalisedPath) const {
  for (const auto& p : deny_) {
    if (match(p, normalisedPath)) return true;
  }
  return false;
}

FsScope::FsScope(BaseDirs dirs, config::ScopeSet initial) : initial_(std::move(initial)) {
  // A folder that cannot be normalised is left out, so patterns using its variable do not compile.
  for (auto& [name, folder] : dirs.folders) {
    if (auto real = normalize_path(folder)) dirs_.folders.emplace(name, std::move(*real));
  }
}

bool FsScope::add_path(std::string_view path) {
  auto real = normalize_path(path);
  if (!real) return false;
  // Taken after the file system work, so that readers wait for the insertion only.
  std::unique_lock lock(mutex_);
  picked_.insert(std::move(*real));
  return true;
}

std::optional<std::string> FsScope::allowed_path(std::string_view path,
                                                 const config::ScopeSet& requestScope) const {
  auto real = normalize_path(path);
  if (!real) return std::nullopt;
  // Patterns are compiled per test: their literal heads are resolved against
  // the file system as it is now, like the path itself.
  const PathPatterns configured(initial_, dirs_);
  const PathPatterns requested(requestScope, dirs_);
  // Both deny sets come before either allow set, so an allow entry of one cannot override a deny
  // entry of the other.
  if (configured.denies(*real) || requested.denies(*real)) return std::nullopt;
  if (configured.allows(*real) || requested.allows(*real)) return real;
  // initial_ and dirs_ stay unchanged after construction and need no lock. Picks are compared as
  // whole paths, so a picked folder opens nothing below it.
  std::shared_lock lock(mutex_);
  if (picked_.contains(*real)) return real;
  return std::nullopt;
}

}  // namespace pigmora::shell
