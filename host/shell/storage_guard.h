// Guards the page's local-storage database (SQLite, written by the engine's
// network process). The engine replaces a database it cannot read with an
// empty one, so the check runs before the engine opens it: a damaged file is
// moved aside (never deleted) and the last good copy is put back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pigmora::shell {

struct StorageCheck {
  enum class Outcome {
    Healthy,        // passed its check (or there is none yet)
    Restored,       // damaged: moved to `keptAt`, the last good copy put back
    DamagedNoCopy,  // damaged: moved to `keptAt`, no good copy to put back
  };
  Outcome outcome = Outcome::Healthy;
  std::filesystem::path keptAt;
  std::int64_t copySavedAt = 0;  // when the restored copy was made (ms since the epoch)
};

// The database of the app's origin inside the engine's data folder.
std::filesystem::path local_storage_database(const std::filesystem::path& dataDir, const std::string& scheme,
                                             const std::string& host);

// The last good copy kept beside the database.
std::filesystem::path last_good_copy(const std::filesystem::path& database);

// True when the database (with its write-ahead log) passes SQLite's
// integrity check. Works on a copy, so the file itself is never changed.
bool database_is_sound(const std::filesystem::path& database);

// Before the engine opens the database: checks it and, when it is sound,
// refreshes the last good copy; when it is damaged, moves it (and its log)
// aside and puts the last good copy back.
StorageCheck check_local_storage(const std::filesystem::path& database);

// After a clean exit: when the database is sound, it becomes the last good
// copy. Answers whether a copy was made.
bool keep_last_good_copy(const std::filesystem::path& database);

// True when the database holds `value` (ASCII) under `key`, as the engine
// stores it (UTF-16LE). Read-only and under SQLite's locks, so it can run
// while the engine writes.
bool database_holds_item(const std::filesystem::path& database, const std::string& key, const std::string& value);

}  // namespace pigmora::shell
