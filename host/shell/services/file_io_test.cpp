/*
 * Checks the file functions against real files in temporary folders, comparing content, mode,
 * failure text and the names left behind. A forgotten temporary file would show in names_in, which
 * lists dotfiles too. Failures that are hard to provoke come from the system itself: a file size
 * limit in a forked child, a pipe, a device, a sparse file and a process's memory file.
 */
#include "host/shell/services/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/shell/access/test_support.h"

namespace pigmora::shell {
namespace {

using testing::read_text;
using testing::TempDir;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator promises no order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

mode_t current_umask() {
  // umask tells the old value only by setting a new one, so the mask is 0 for a moment in the
  // whole process, until the next call puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(WriteFileAtomically, CreatesANewFileWithTheUsualMode) {
  TempDir dir;
  const auto path = dir / "new.json";
  ASSERT_EQ(write_file_atomically(path, bytes_of("{\"a\":1}"), {}), std::nullopt);
  EXPECT_EQ(read_text(path), "{\"a\":1}");
  // With a umask of 022 this is 0644, with 077 it is 0600.
  EXPECT_EQ(mode_of(path), 0644 & ~current_umask());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"new.json"});
}

TEST(WriteFileAtomically, ReplacesTheWholeFileAndKeepsItsMode) {
  TempDir dir;
  const auto path = dir.make_file("old.txt", "old content that is longer");
  // Differs from the 0644 a new file asks for, so a mode that was not carried over would show.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  // A reader that opened the old file keeps seeing all of it.
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);

  ASSERT_EQ(write_file_atomically(path, bytes_of("new"), {}), std::nullopt);
  EXPECT_EQ(read_text(path), "new");
  EXPECT_EQ(mode_of(path), 0600u);
  char buffer[64] = {};
  // 26 is the length of the old text. The rename gave the name to a new file while this descriptor
  // still holds the old one; a write in place would show up here.
  EXPECT_EQ(::pread(reader, buffer, sizeof buffer, 0), 26);
  EXPECT_STREQ(buffer, "old content that is longer");
  ::close(reader);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.txt"});

  // No bytes at all is valid content: the file becomes empty rather than staying as it was.
  ASSERT_EQ(write_file_atomically(path, {}, {}), std::nullopt);
  EXPECT_EQ(read_text(path), "");
}

TEST(WriteFileAtomically, FollowsTheCreateOptions) {
  TempDir dir;
  const auto existing = dir.make_file("existing.txt", "kept");
  const auto missing = dir / "missing.txt";
  struct Case {
    const char* name;
    std::string path;
    WriteOptions options;
    bool succeeds;
    std::string after;  // content afterwards; "-" for no file
  };
  // The first four rows are refused and must leave things as they were. Turning create off matters
  // only for a missing file, so the last row succeeds.
  const Case table[] = {
      {"createNew over an existing file", existing, {.createNew = true}, false, "kept"},
      {"create off for a missing file", missing, {.create = false}, false, "-"},
      {"append without create to a missing file", missing, {.append = true, .create = false}, false, "-"},
      {"append createNew to an existing file", existing, {.append = true, .createNew = true}, false, "kept"},
      {"create off for an existing file", existing, {.create = false}, true, "data"},
  };
  for (const auto& c : table) {
    const auto error = write_file_atomically(c.path, bytes_of("data"), c.options);
    EXPECT_EQ(!error.has_value(), c.succeeds) << c.name;
    EXPECT_EQ(std::filesystem::exists(c.path) ? read_text(c.path) : "-", c.after) << c.name;
    // Puts the content back, so that a row added after a succeeding one still starts from "kept".
    std::ofstream(existing) << "kept";
  }
  // The refused rows created nothing, so the name is still free for createNew.
  EXPECT_EQ(write_file_atomically(missing, bytes_of("fresh"), {.createNew = true}), std::nullopt);
  EXPECT_EQ(read_text(missing), "fresh");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"existing.txt", "missing.txt"}));
}

TEST(WriteFileAtomically, AppendsInPlace) {
  TempDir dir;
  const auto path = dir.make_file("log.txt", "one\n");
  ASSERT_EQ(write_file_atomically(path, bytes_of("two\n"), {.append = true}), std::nullopt);
  ASSERT_EQ(write_file_atomically(dir / "fresh.txt", bytes_of("a"), {.append = true}), std::nullopt);
  EXPECT_EQ(read_text(path), "one\ntwo\n");
  EXPECT_EQ(read_text(dir / "fresh.txt"), "a");
}

TEST(WriteFileAtomically, ReportsFailuresAndLeavesNothingBehind) {
  TempDir dir;
  dir.make_dir("folder");
  auto error = write_file_atomically(dir / "folder", bytes_of("x"), {});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("Is a directory"), std::string::npos) << *error;
  // The parent is missing, so this fails in open_parent_below, before there is a temporary file.
  error = write_file_atomically(dir / "no/such/folder.txt", bytes_of("x"), {});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(dir / "no/such/folder.txt"), std::string::npos) << *error;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
}

TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFileAndRemovesItsTemporary) {
  TempDir dir;
  const auto path = dir.make_file("palette.json", "old palette");
  // A file size limit makes the write fail part-way, in a child so that the
  // limit does not reach the test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignored, so that write fails with EFBIG instead of the signal ending the child.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 64 KiB against a limit of 4096 bytes: the first write is cut short at the limit, write_all
    // goes on from there, and the next write fails.
    const Bytes big(64 * 1024, 'n');
    // The child reports through its exit code, and _exit skips the exit handlers and buffers
    // inherited from the test process.
    const auto result = write_file_atomically(path, big, {});
    ::_exit(result.has_value() && result->find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed with EFBIG";
  EXPECT_EQ(read_text(path), "old palette");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"palette.json"});
}

TEST(ReadWholeFile, ReadsFilesAndRefusesFolders) {
  TempDir dir;
  // The length is given, since the zero byte would otherwise end the string after "a".
  const std::string binary("a\0b\xff", 4);
  const auto path = dir.make_file("b.bin", binary);
  auto read = read_whole_file(path);
  ASSERT_TRUE(std::holds_alternative<Bytes>(read));
  EXPECT_EQ(std::get<Bytes>(read), bytes_of(binary));
  EXPECT_EQ(std::get<Bytes>(read_whole_file(dir.make_file("empty", ""))), Bytes{});
  EXPECT_TRUE(std::holds_alternative<std::string>(read_whole_file(dir / "missing")));
  // A folder can be opened for reading; the type check after the open is what refuses it.
  EXPECT_TRUE(std::holds_alternative<std::string>(read_whole_file(dir.path().string())));
}

// The result points into the variant, which must outlive it; null means that the read succeeded.
const std::string* failure_of(const std::variant<Bytes, std::string>& read) {
  return std::get_if<std::string>(&read);
}

TEST(ReadWholeFile, RefusesBeforeReadingWhatIsNoPlainFileOrTooLarge) {
  TempDir dir;
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: the size says too large, though no byte was ever written.
  const auto huge = dir.make_file("huge.json", "");
  // One byte past the limit: 67108865.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxWholeReadBytes) + 1), 0);
  const auto limitSized = dir.make_file("ten.json", "0123456789");
  struct Case {
    const char* name;
    std::string path;
    std::uint64_t limit;
    std::string failure;  // "" for a read that succeeds
  };
  // The two rows on the ten-byte file pin the boundary: a limit of 10 passes, a limit of 9 does
  // not.
  const Case table[] = {
      // Without a writer a blocking open would never return.
      {"a pipe", fifo, kMaxWholeReadBytes, "cannot read " + fifo + ": not a regular file"},
      {"a device", "/dev/zero", kMaxWholeReadBytes, "cannot read /dev/zero: not a regular file"},
      {"a file above 64 MiB", huge, kMaxWholeReadBytes,
       "cannot read " + huge + ": the file is too large (over 64 MiB)"},
      {"a file exactly at the limit", limitSized, 10, ""},
      {"a file one byte above the limit", limitSized, 9,
       "cannot read " + limitSized + ": the file is too large (over 9 bytes)"},
  };
  for (const auto& c : table) {
    const auto read = read_whole_file(c.path, "/", c.limit);
    const auto* failure = failure_of(read);
    EXPECT_EQ(failure ? *failure : "", c.failure) << c.name;
  }
}

TEST(ReadWholeFile, ReportsAReadErrorWithThePath) {
  // Offset 0 of a process's memory is never mapped: the read fails with EIO.
  // By its pid: /proc/self is a link, and reads follow none.
  const std::string mem = "/proc/" + std::to_string(::getpid()) + "/mem";
  // The file opens and passes the type and size checks, as /proc shows it as a regular file of
  // size 0, so the failure comes from the read loop.
  const auto read = read_whole_file(mem);
  const auto* failure = failure_of(read);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(*failure, "cannot read " + mem + ": Input/output error");
}

}  // namespace
}  // namespace pigmora::shell
