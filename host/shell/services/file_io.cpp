#include "host/shell/services/file_io.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temp_name(const std::string& folder) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return (folder == "/" ? "" : folder) + "/.pigmora-" + suffix + ".tmp";
}

std::optional<std::string> sync_folder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return io_error("cannot open folder", folder, errno);
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return io_error("cannot sync folder", folder, errno);
  return std::nullopt;
}

std::optional<std::string> append_to(const std::string& path, std::span<const std::uint8_t> bytes,
                                     const WriteOptions& options) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
  if (options.create || options.createNew) flags |= O_CREAT;
  if (options.createNew) flags |= O_EXCL;
  Fd fd(::open(path.c_str(), flags, 0644));
  if (fd.get() < 0) return io_error("cannot open", path, errno);
  if (const int error = write_all(fd.get(), bytes)) return io_error("cannot write", path, error);
  if (::fsync(fd.get()) != 0) return io_error("cannot sync", path, errno);
  if (fd.close() != 0) return io_error("cannot write", path, errno);
  return std::nullopt;
}

std::string too_large(const std::string& path, std::uint64_t limit) {
  const auto amount = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
  return "cannot read " + path + ": the file is too large (over " + amount + ")";
}

}  // namespace

std::string io_error(std::string_view what, std::string_view path, int error) {
  return std::string(what) + " " + std::string(path) + ": " + std::generic_category().message(error);
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::optional<std::string> write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                                 const WriteOptions& options) {
  if (options.append) return append_to(path, bytes, options);

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return io_error("cannot write", path, errno);
  if (exists && options.createNew) return io_error("cannot create", path, EEXIST);
  if (!exists && !options.create && !options.createNew) return io_error("cannot write", path, ENOENT);
  if (exists && S_ISDIR(old.st_mode)) return io_error("cannot write", path, EISDIR);

  const auto folder = parent_of(path);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = temp_name(folder);
    // 0644 less the umask for a new file; an existing file keeps its mode.
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (raw < 0 && errno != EEXIST) return io_error("cannot write", path, errno);
  }
  if (raw < 0) return io_error("cannot write", path, EEXIST);
  Fd fd(raw);

  auto fail = [&](std::string message) -> std::optional<std::string> {
    ::unlink(temp.c_str());
    return message;
  };
  if (exists && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(io_error("cannot write", path, errno));
  if (const int error = write_all(fd.get(), bytes)) return fail(io_error("cannot write", path, error));
  if (::fsync(fd.get()) != 0) return fail(io_error("cannot sync", path, errno));
  if (fd.close() != 0) return fail(io_error("cannot write", path, errno));

  if (options.createNew) {
    // Fails if the name appeared meanwhile instead of replacing it.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return fail(io_error("cannot create", path, errno));
      if (::link(temp.c_str(), path.c_str()) != 0) return fail(io_error("cannot create", path, errno));
      ::unlink(temp.c_str());
    }
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    return fail(io_error("cannot write", path, errno));
  }
  return sync_folder(folder);
}

// A whole-file read refuses, before any byte is read, what is no plain file
// (a pipe or a device could block or never end) or is larger than the limit.
static std::optional<std::string> refuse_whole_read(int fd, const std::string& path, std::uint64_t limit,
                                                    struct stat& st) {
  if (::fstat(fd, &st) != 0) return io_error("cannot read", path, errno);
  if (S_ISDIR(st.st_mode)) return io_error("cannot read", path, EISDIR);
  if (!S_ISREG(st.st_mode)) return "cannot read " + path + ": not a regular file";
  if (static_cast<std::uint64_t>(st.st_size) > limit) return too_large(path, limit);
  return std::nullopt;
}

std::variant<Bytes, std::string> read_whole_file(const std::string& path, std::uint64_t limit) {
  // Non-blocking, so that opening a pipe cannot hang before it is refused.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return io_error("cannot read", path, errno);
  struct stat st {};
  if (auto refused = refuse_whole_read(fd.get(), path, limit, st)) return std::move(*refused);
  Bytes bytes;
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
