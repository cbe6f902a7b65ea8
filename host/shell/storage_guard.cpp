#include "host/shell/storage_guard.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace pigmora::shell {

namespace fs = std::filesystem;

namespace {

fs::path with_suffix(const fs::path& path, const std::string& suffix) { return fs::path(path.string() + suffix); }

// A private folder for the check's copies, removed when it goes.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const fs::path& near) {
    std::string pattern = (near.parent_path() / ".storage-check-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

bool copy_if_there(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(from, ec)) return true;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

bool integrity_ok(const fs::path& file, int flags = SQLITE_OPEN_READWRITE) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
      // A sound database answers exactly one row, "ok".
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        ok = text && std::string(text) == "ok" && sqlite3_step(stmt) == SQLITE_DONE;
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return ok;
}

// Copies the database and its log into `scratch` and checks the copy; answers
// the checked copy's path, or an empty path when it is not sound.
fs::path checked_copy(const fs::path& database, const fs::path& scratch) {
  if (scratch.empty()) return {};
  const fs::path copy = scratch / "check.db";
  std::error_code ec;
  if (!fs::copy_file(database, copy, fs::copy_options::overwrite_existing, ec)) return {};
  if (!copy_if_there(with_suffix(database, "-wal"), with_suffix(copy, "-wal"))) return {};
  return integrity_ok(copy) ? copy : fs::path();
}

// Writes a compact, self-contained copy of `source` to `target` (replaced
// only once the new copy is complete).
bool write_copy(const fs::path& source, const fs::path& target) {
  const fs::path partial = with_suffix(target, ".partial");
  std::error_code ec;
  fs::remove(partial, ec);
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, partial.c_str(), -1, SQLITE_TRANSIENT);
      ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  if (ok) {
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(partial, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(partial, ec);
  return ok;
}

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// A name beside the database that is not taken yet.
fs::path damaged_name(const fs::path& database) {
  const std::string base = database.string() + ".damaged-" + utc_stamp();
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 1; fs::exists(candidate, ec) || fs::exists(with_suffix(candidate, "-wal"), ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

std::int64_t modified_ms(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace

fs::path local_storage_database(const fs::path& dataDir, const std::string& scheme, const std::string& host) {
  return dataDir / "localstorage" / (scheme + "_" + host + "_0.localstorage");
}

fs::path last_good_copy(const fs::path& database) { return with_suffix(database, ".last-good"); }

bool database_is_sound(const fs::path& database) {
  ScratchDir scratch(database);
  return !checked_copy(database, scratch.path).empty();
}

bool keep_last_good_copy(const fs::path& database) {
  std::error_code ec;
  if (!fs::exists(database, ec)) return false;
  ScratchDir scratch(database);
  const fs::path copy = checked_copy(database, scratch.path);
  return !copy.empty() && write_copy(copy, last_good_copy(database));
}

bool database_holds_item(const fs::path& database, const std::string& key, const std::string& value) {
  std::string wide;
  wide.reserve(value.size() * 2);
  for (char c : value) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  sqlite3* db = nullptr;
  bool found = false;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(stmt, 0);
        const int size = sqlite3_column_bytes(stmt, 0);
        found = blob && static_cast<std::size_t>(size) == wide.size() && std::memcmp(blob, wide.data(), wide.size()) == 0;
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return found;
}

StorageCheck check_local_storage(const fs::path& database) {
  StorageCheck result;
  std::error_code ec;
  if (!fs::exists(database, ec)) return result;
  {
    ScratchDir scratch(database);
    const fs::path copy = checked_copy(database, scratch.path);
    if (!copy.empty()) {
      // The copy made at the last clean exit is current unless the database
      // changed after it (a run that ended without a clean exit).
      const fs::path good = last_good_copy(database);
      const auto wal = with_suffix(database, "-wal");
      const bool current = fs::exists(good, ec) && !fs::exists(wal, ec) && modified_ms(good) >= modified_ms(database);
      if (!current) write_copy(copy, good);
      return result;
    }
  }

  // A copy taken while another process writes can be torn: ask SQLite itself,
  // read-only and under its locks, before calling the database damaged.
  if (integrity_ok(database, SQLITE_OPEN_READONLY)) return result;

  // Damaged: keep it and its log under one new name, then put the copy back.
  result.keptAt = damaged_name(database);
  fs::rename(database, result.keptAt, ec);
  if (ec) {
    // Cannot move it: leave everything as it is rather than lose it.
    result.keptAt.clear();
    return result;
  }
  for (const char* side : {"-wal", "-shm"}) {
    const fs::path from = with_suffix(database, side);
    if (fs::exists(from, ec)) fs::rename(from, with_suffix(result.keptAt, side), ec);
  }

  const fs::path good = last_good_copy(database);
  ScratchDir scratch(database);
  const fs::path copy = fs::exists(good, ec) ? checked_copy(good, scratch.path) : fs::path();
  if (!copy.empty() && fs::copy_file(copy, database, fs::copy_options::overwrite_existing, ec)) {
    fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write, ec);
    result.outcome = StorageCheck::Outcome::Restored;
    result.copySavedAt = modified_ms(good);
  } else {
    result.outcome = StorageCheck::Outcome::DamagedNoCopy;
  }
  return result;
}

}  // namespace pigmora::shell
