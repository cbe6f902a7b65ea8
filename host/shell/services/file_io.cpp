/*
 * Reads, appends to and replaces files through descriptors, so that a link swapped in after a path
 * was checked is not followed. A caller's path goes through open_below: it is cut to its part
 * below the anchor, the anchor is opened from the root, and the rest is resolved from there by
 * openat2 or, failing that, name by name. Replacing works inside the opened parent folder in a
 * fixed order: temporary file, mode, bytes, sync, rename, folder sync. Failures travel as errno
 * inside and as text to the caller, so errno must be read before another call changes it.
 */
#include "host/shell/services/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pigmora::shell {

namespace {

// Closes on every path out, including failures.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Close reporting its error: on some file systems a failed write shows only here.
  int close() {
    const int r = ::close(fd_);
    // Marks it closed, so the destructor does not close a number that may by then belong to
    // another file.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::string temp_name() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return std::string(".pigmora-") + suffix + ".tmp";
}

// "/a/b" below "/a" is "b"; the anchor itself is ".". Empty when `path` is
// not below `anchor`.
std::optional<std::string> relative_to(const std::string& anchor, const std::string& path) {
  if (anchor == "/") {
    if (path.empty() || path.front() != '/') return std::nullopt;
    const auto first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string(".") : path.substr(first);
  }
  if (path == anchor) return ".";
  // The slash test keeps "/ab" from counting as below "/a"; the size test before it keeps that
  // index in range.
  if (path.size() <= anchor.size() || path.compare(0, anchor.size(), anchor) != 0 || path[anchor.size()] != '/')
    return std::nullopt;
  return path.substr(anchor.size() + 1);
}

// Set once the kernel has answered that it lacks openat2, and not cleared again; threads that race
// here merely repeat the failing call.
std::atomic<bool> no_openat2{false};

// For "a/b/c.txt" it opens a from dirfd, b from a, then c.txt from b with the caller's flags,
// closing each folder once it is no longer needed. It starts on a duplicate, because the loop
// closes the folder it stands on and dirfd stays the caller's.
int walk_open(int dirfd, const std::string& relative, int flags, mode_t mode) {
  // Every folder on the way opened with O_NOFOLLOW: a link in the middle fails
  // with ENOTDIR or ELOOP, like RESOLVE_NO_SYMLINKS.
  int current = ::dup(dirfd);
  if (current < 0) return -1;
  std::size_t start = 0;
  for (;;) {
    const auto slash = relative.find('/', start);
    const std::string name = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (name == "..") {
      ::close(current);
      // The error RESOLVE_BENEATH gives for leaving the folder; here ".." is refused even where it
      // would stay inside.
      errno = EXDEV;
      return -1;
    }
    if (slash == std::string::npos) {
      const int fd = ::openat(current, name.c_str(), flags | O_NOFOLLOW, mode);
      // close may overwrite errno, and the caller needs the one from openat.
      const int saved = errno;
      ::close(current);
      errno = saved;
      return fd;
    }
    if (!name.empty() && name != ".") {
      const int next = ::openat(current, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int saved = errno;
      ::close(current);
      if (next < 0) {
        errno = saved;
        return -1;
      }
      current = next;
    }
    start = slash + 1;
  }
}

int open_relative(int dirfd, const std::string& relative, int flags, mode_t mode) {
  if (!no_openat2) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    // openat2 rejects a mode given without a creating flag, where openat would ignore it.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, dirfd, relative.c_str(), &how, sizeof how);
    // Other errors are real answers and final. EPERM can also be about this one file, so it falls
    // back for this call alone, while ENOSYS turns openat2 off for later calls too.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    // Missing here, or filtered out (some sandboxes answer EPERM).
    if (errno == ENOSYS) no_openat2 = true;
  }
  return walk_open(dirfd, relative, flags, mode);
}

// The anchor's own components are walked too, so no link sits above it either.
int open_anchor(const std::string& anchor) {
  Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return -1;
  // A duplicate, as root is closed on return while the caller needs a descriptor of its own.
  if (anchor == "/") return ::dup(root.get());
  auto rest = relative_to("/", anchor);
  if (!rest) {
    errno = EINVAL;
    return -1;
  }
  return open_relative(root.get(), *rest, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
}

std::optional<std::string> sync_folder(int dirfd, const std::string& path) {
  // An O_PATH descriptor cannot be synced: reopen the folder for reading.
  Fd dir(::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return io_error("cannot open folder of", path, errno);
  // EINVAL means that the file system cannot sync a folder, which is not counted as a failed
  // write.
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return io_error("cannot sync folder of", path, errno);
  return std::nullopt;
}

std::optional<std::string> append_to(const std::string& path, std::span<const std::uint8_t> bytes,
                                     const WriteOptions& options, const std::string& anchor) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
  if (options.create || options.createNew) flags |= O_CREAT;
  // Makes an existing file fail with EEXIST, even when create is set as well.
  if (options.createNew) flags |= O_EXCL;
  Fd fd(open_below(anchor, path, flags, 0644));
  if (fd.get() < 0) return io_error("cannot open", path, errno);
  if (const int error = write_all(fd.get(), bytes)) return io_error("cannot write", path, error);
  if (::fsync(fd.get()) != 0) return io_error("cannot sync", path, errno);
  if (fd.close() != 0) return io_error("cannot write", path, errno);
  return std::nullopt;
}

std::string too_large(const std::string& path, std::uint64_t limit) {
  // A limit of 64 << 20 reads "64 MiB", one of 9 reads "9 bytes".
  const auto amount = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
  return "cannot read " + path + ": the file is too large (over " + amount + ")";
}

}  // namespace

int open_below(const std::string& anchor, const std::string& path, int flags, mode_t mode) {
  auto rest = relative_to(anchor, path);
  if (!rest) {
    errno = EXDEV;
    return -1;
  }
  Fd base(open_anchor(anchor));
  if (base.get() < 0) return -1;
  return open_relative(base.get(), *rest, flags | O_CLOEXEC, mode);
}

int open_parent_below(const std::string& anchor, const std::string& path, std::string& leaf) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 >= path.size()) {
    errno = EINVAL;
    return -1;
  }
  leaf = path.substr(slash + 1);
  if (leaf == "." || leaf == "..") {
    errno = EINVAL;
    return -1;
  }
  // "/x" has its parent at "/", where cutting at the slash would leave an empty string. The parent
  // of the anchor itself lies outside it, so open_below then answers EXDEV.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  return open_below(anchor, folder, O_PATH | O_DIRECTORY);
}

std::string io_error(std::string_view what, std::string_view path, int error) {
  return std::string(what) + " " + std::string(path) + ": " + std::generic_category().message(error);
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // Interrupted before a byte was written: the same piece is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::optional<std::string> write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                                 const WriteOptions& options, const std::string& anchor) {
  if (options.append) return append_to(path, bytes, options, anchor);

  std::string leaf;
  Fd dir(open_parent_below(anchor, path, leaf));
  if (dir.get() < 0) return io_error("cannot write", path, errno);
  struct stat old {};
  const bool exists = ::fstatat(dir.get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // Only ENOENT proves that the name is free; after another error nothing is known about the file,
  // so the write stops.
  if (!exists && errno != ENOENT) return io_error("cannot write", path, errno);
  // A link put in the file's place is not followed, and not replaced either.
  if (exists && S_ISLNK(old.st_mode)) return io_error("cannot write", path, ELOOP);
  if (exists && options.createNew) return io_error("cannot create", path, EEXIST);
  if (!exists && !options.create && !options.createNew) return io_error("cannot write", path, ENOENT);
  if (exists && S_ISDIR(old.st_mode)) return io_error("cannot write", path, EISDIR);

  std::string temp;
  int raw = -1;
  // Only a name clash is worth another random name; after 16 of them the write gives up with
  // EEXIST.
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = temp_name();
    // 0644 less the umask for a new file; an existing file keeps its mode.
    raw = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (raw < 0 && errno != EEXIST) return io_error("cannot write", path, errno);
  }
  if (raw < 0) return io_error("cannot write", path, EEXIST);
  Fd fd(raw);

  // The message is built before this runs, so unlinkat cannot change the errno it reports.
  auto fail = [&](std::string message) -> std::optional<std::string> {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return message;
  };
  // The umask cut the mode given to openat but does not touch fchmod, so an old 0666 comes back
  // exactly. It is set before the bytes go in, so the content of a 0600 file is not exposed
  // through a 0644 temporary.
  if (exists && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(io_error("cannot write", path, errno));
  if (const int error = write_all(fd.get(), bytes)) return fail(io_error("cannot write", path, error));
  // The content must be on disk before the rename; otherwise a crash could leave the target's name
  // on an empty or partial file.
  if (::fsync(fd.get()) != 0) return fail(io_error("cannot sync", path, errno));
  if (fd.close() != 0) return fail(io_error("cannot write", path, errno));

  if (options.createNew) {
    // Fails if the name appeared meanwhile instead of replacing it.
    if (::renameat2(dir.get(), temp.c_str(), dir.get(), leaf.c_str(), RENAME_NOREPLACE) != 0) {
      // These two errors mean that the flag is not supported here. linkat also refuses a taken
      // name; it leaves the file with two names, so the temporary one is removed afterwards.
      if (errno != EINVAL && errno != ENOSYS) return fail(io_error("cannot create", path, errno));
      if (::linkat(dir.get(), temp.c_str(), dir.get(), leaf.c_str(), 0) != 0)
        return fail(io_error("cannot create", path, errno));
      ::unlinkat(dir.get(), temp.c_str(), 0);
    }
  } else if (::renameat(dir.get(), temp.c_str(), dir.get(), leaf.c_str()) != 0) {
    return fail(io_error("cannot write", path, errno));
  }
  // Readers already see the new content; syncing the folder makes the new entry survive a power
  // loss. An error from here therefore comes after the replacement.
  return sync_folder(dir.get(), path);
}

// A whole-file read refuses, before any byte is read, what is no plain file
// (a pipe or a device could block or never end) or is larger than the limit.
static std::optional<std::string> refuse_whole_read(int fd, const std::string& path, std::uint64_t limit,
                                                    struct stat& st) {
  // Asks the descriptor, not the path, so the file judged is the one that gets read.
  if (::fstat(fd, &st) != 0) return io_error("cannot read", path, errno);
  if (S_ISDIR(st.st_mode)) return io_error("cannot read", path, EISDIR);
  if (!S_ISREG(st.st_mode)) return "cannot read " + path + ": not a regular file";
  if (static_cast<std::uint64_t>(st.st_size) > limit) return too_large(path, limit);
  return std::nullopt;
}

std::variant<Bytes, std::string> read_whole_file(const std::string& path, const std::string& anchor,
                                                 std::uint64_t limit) {
  // Non-blocking, so that opening a pipe cannot hang before it is refused.
  Fd fd(open_below(anchor, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return io_error("cannot read", path, errno);
  struct stat st {};
  if (auto refused = refuse_whole_read(fd.get(), path, limit, st)) return std::move(*refused);
  Bytes bytes;
  // The size has passed the limit check, so the reserve is bounded by it. It is no more than a
  // hint, as the loop reads to the end of the file whatever the size said.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const auto n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("cannot read", path, errno);
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return too_large(path, limit);
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace pigmora::shell
