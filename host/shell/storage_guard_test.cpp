/*
 * Runs the storage guard against real SQLite files in a new temporary folder for each test. The
 * fixture fills a table, overwrites one page of a file, or holds a connection open so that rows
 * stay in the write-ahead log. The tests then call the guard and judge it by the files left
 * behind, comparing raw bytes where a file must be unchanged and row values where a copy was
 * rebuilt. Tests that write in WAL mode must call close_open() themselves.
 */
#include "host/shell/storage_guard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pigmora::shell {
namespace {

namespace fs = std::filesystem;

class StorageGuard : public ::testing::Test {
 protected:
  fs::path dir, db;

  void SetUp() override {
    // mkdtemp replaces the X's inside this string, so it must be writable and is read only after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "pigmora-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    db = local_storage_database(dir, "pigmo", "localhost");
    // SQLite creates a missing database file but not its missing parent folders.
    fs::create_directories(db.parent_path());
  }
  void TearDown() override { fs::remove_all(dir); }

  // A database shaped like the engine's, spread over many pages; `wal` keeps
  // the last rows in the write-ahead log only.
  void write_items(const std::string& value, bool wal = false) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    exec(h, "PRAGMA journal_mode=" + std::string(wal ? "WAL" : "DELETE"));
    // REPLACE lets a second write_items() overwrite k0 to k39 instead of failing on duplicate
    // keys.
    exec(h, "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL, value BLOB NOT NULL)");
    // Forty values of over 2000 bytes take more than 80,000 bytes, so the file reaches well past
    // the page that damage() overwrites.
    for (int i = 0; i < 40; ++i)
      exec(h, "INSERT INTO ItemTable VALUES ('k" + std::to_string(i) + "', '" + value + std::string(2000, 'x') + "')");
    if (wal) {
      // Keep the log: the connection is left open while the test reads.
      open_ = h;
      // No later commit moves the log into the main file, so a copy without the log would lack
      // 'late'.
      exec(h, "PRAGMA wal_autocheckpoint=0");
      exec(h, "INSERT INTO ItemTable VALUES ('late', 'in the log')");
      return;
    }
    sqlite3_close(h);
  }

  // Gives the value up to its first 'x', which cuts the filler: "first" plus 2000 x's reads as
  // "first". Test values must therefore contain no 'x'. A missing file or key gives an empty
  // string.
  std::string item(const fs::path& file, const std::string& key) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(h, "SELECT value FROM ItemTable WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out.substr(0, out.find('x'));
  }

  // Garbage over one page in the middle of the file, as a failing disk leaves it.
  void damage(const fs::path& file) {
    // Opening for both reading and writing keeps the existing content; writing alone would
    // truncate the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Bytes 12288 to 16383 are overwritten, so the SQLite header at the start stays intact and the
    // integrity check has to find the damage.
    f.seekp(4096 * 3);
    for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 131 + 7) & 0xFF));
  }

  static std::string bytes(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  // Must return void because it uses ASSERT. A failure ends only this helper, and the calling code
  // carries on.
  static void exec(sqlite3* h, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  }

  // Set by write_items() in WAL mode. Closing the last connection would checkpoint the log and
  // delete it.
  sqlite3* open_ = nullptr;
  void close_open() {
    if (open_) sqlite3_close(open_);
    open_ = nullptr;
  }
};

// The close waits for its mark: seen only once the engine's transaction
// with it has committed, and only with the exact value.
TEST_F(StorageGuard, HoldsAnItemOnlyOnceItsWriteHasCommitted) {
  EXPECT_FALSE(database_holds_item(db, "mark", "m-1")) << "no database yet";
  write_items("first", /*wal=*/true);
  const auto put = [&](const std::string& value) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(open_, "INSERT INTO ItemTable VALUES ('mark', ?1)", -1, &st, nullptr), SQLITE_OK);
    std::string wide;
    // Each ASCII character gains a zero byte, so "m-1" is stored as six bytes.
    for (char c : value) wide += std::string{c, '\0'};
    sqlite3_bind_blob(st, 1, wide.data(), static_cast<int>(wide.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  };
  // Without an explicit transaction the insert would commit at once, leaving no uncommitted state
  // to test.
  exec(open_, "BEGIN");
  put("m-1");
  EXPECT_FALSE(database_holds_item(db, "mark", "m-1")) << "written, not yet committed";
  exec(open_, "COMMIT");
  EXPECT_TRUE(database_holds_item(db, "mark", "m-1"));
  // "m-2" has the right length but other bytes; the rest differ in length, such as "m-10" with
  // eight bytes against six.
  for (const char* other : {"m-2", "m-", "m-10", ""}) EXPECT_FALSE(database_holds_item(db, "mark", other)) << other;
  EXPECT_FALSE(database_holds_item(db, "other", "m-1"));
  close_open();
}

TEST_F(StorageGuard, NoDatabaseYetIsLeftAlone) {
  EXPECT_EQ(check_local_storage(db).outcome, StorageCheck::Outcome::Healthy);
  EXPECT_FALSE(fs::exists(db));
  EXPECT_FALSE(fs::exists(last_good_copy(db)));
  EXPECT_FALSE(keep_last_good_copy(db));
}

TEST_F(StorageGuard, SoundDatabaseBecomesTheLastGoodCopyUnchanged) {
  write_items("first");
  const auto before = bytes(db);
  EXPECT_EQ(check_local_storage(db).outcome, StorageCheck::Outcome::Healthy);
  EXPECT_EQ(bytes(db), before) << "the checked file itself is never written";
  // The copy comes from VACUUM INTO, so its bytes may differ from the database; its rows are
  // compared instead.
  EXPECT_EQ(item(last_good_copy(db), "k7"), "first");
  EXPECT_TRUE(database_is_sound(last_good_copy(db)));
}

TEST_F(StorageGuard, StartRefreshesACopyOlderThanTheDatabase) {
  write_items("first");
  ASSERT_TRUE(keep_last_good_copy(db));
  // Changed after the copy (the last run did not end cleanly).
  std::filesystem::last_write_time(last_good_copy(db), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // The copy now looks an hour older, so the result doesn't hang on two writes falling in the same
  // millisecond, which would count as current.
  write_items("second");
  EXPECT_EQ(check_local_storage(db).outcome, StorageCheck::Outcome::Healthy);
  EXPECT_EQ(item(last_good_copy(db), "k1"), "second");
}

TEST_F(StorageGuard, CopyIncludesWhatIsStillInTheLog) {
  write_items("logged", /*wal=*/true);
  ASSERT_TRUE(fs::exists(fs::path(db.string() + "-wal")));
  EXPECT_TRUE(keep_last_good_copy(db));
  close_open();
  EXPECT_EQ(item(last_good_copy(db), "late"), "in the log");
}

TEST_F(StorageGuard, DamagedDatabaseIsKeptAndTheLastGoodCopyPutBack) {
  write_items("good");
  ASSERT_TRUE(keep_last_good_copy(db));
  // Only the database gets "newer", so reading "good" later proves that the content came from the
  // saved copy.
  write_items("newer");
  damage(db);
  const auto damaged = bytes(db);
  ASSERT_FALSE(database_is_sound(db));

  const auto result = check_local_storage(db);
  EXPECT_EQ(result.outcome, StorageCheck::Outcome::Restored);
  EXPECT_GT(result.copySavedAt, 0);
  EXPECT_EQ(result.keptAt.parent_path(), db.parent_path()) << "kept beside the database";
  EXPECT_EQ(bytes(result.keptAt), damaged) << "the damaged file is kept as it was";
  EXPECT_EQ(item(db, "k3"), "good");
  EXPECT_TRUE(database_is_sound(db));

  // A later start finds the restored database sound; the damaged file stays.
  EXPECT_EQ(check_local_storage(db).outcome, StorageCheck::Outcome::Healthy);
  EXPECT_TRUE(fs::exists(result.keptAt));
}

TEST_F(StorageGuard, DamagedDatabaseWithoutACopyIsKeptAndReported) {
  write_items("only");
  damage(db);
  const auto damaged = bytes(db);
  const auto result = check_local_storage(db);
  EXPECT_EQ(result.outcome, StorageCheck::Outcome::DamagedNoCopy);
  EXPECT_EQ(bytes(result.keptAt), damaged);
  // The damaged file was renamed away and nothing took its place.
  EXPECT_FALSE(fs::exists(db)) << "the engine starts a new database";
}

TEST_F(StorageGuard, DamagedDatabaseNeverReplacesTheLastGoodCopy) {
  write_items("good");
  ASSERT_TRUE(keep_last_good_copy(db));
  const auto copy = bytes(last_good_copy(db));
  damage(db);
  // The check fails before anything is written, so the earlier copy keeps its exact bytes.
  EXPECT_FALSE(keep_last_good_copy(db));
  EXPECT_EQ(bytes(last_good_copy(db)), copy);
}

TEST_F(StorageGuard, DamagedLastGoodCopyIsNotPutBack) {
  write_items("good");
  ASSERT_TRUE(keep_last_good_copy(db));
  damage(last_good_copy(db));
  damage(db);
  // The saved copy must pass the same integrity check before it is put back, so a damaged one
  // counts as none.
  EXPECT_EQ(check_local_storage(db).outcome, StorageCheck::Outcome::DamagedNoCopy);
}

TEST_F(StorageGuard, GarbageInsteadOfADatabaseIsKept) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // check.
  std::ofstream(db) << "not a database at all";
  const auto result = check_local_storage(db);
  EXPECT_EQ(result.outcome, StorageCheck::Outcome::DamagedNoCopy);
  EXPECT_EQ(bytes(result.keptAt), "not a database at all");
}

}  // namespace
}  // namespace pigmora::shell
