/*
 * Start-up checks that rest on the operating system: a file lock that marks the running instance,
 * and the test for automation, which combines the inspector's address with the parent's executable
 * name. The functions keep no state of their own, except that a successful lock leaves its
 * descriptor open.
 */
#include "host/shell/instance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <string>

namespace pigmora::shell {

int hold_instance_lock(const std::string& path) {
  std::error_code ec;
  // The error code is not read: if the folder is still missing, the open below fails and reports
  // why.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // errno is saved before close, which may overwrite it.
    const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
    ::close(fd);
    return error;
  }
  // Deliberately left open: the kernel drops the lock with the process.
  return 0;
}

// Splits host from port first, then tests each. For "[::1]:9222" the bracket closes at index 4, so
// the host is the 3 characters from index 1 and the port starts at index 6.
bool is_loopback_address(std::string_view address) {
  std::string_view host;
  std::string_view port;
  if (!address.empty() && address.front() == '[') {
    const auto close = address.find(']');
    if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    // An IPv6 address needs its brackets, or the port is part of it.
    if (host.find(':') != std::string_view::npos) return false;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole port text must be digits from 1 to 65535: "9222x" stops early and is refused, as are
  // "0" and an empty port.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
    return false;
  if (host == "localhost") return true;
  const std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::optional<std::string> parent_executable_name() {
  const std::string link = "/proc/" + std::to_string(::getppid()) + "/exe";
  char target[PATH_MAX];
  // readlink adds no terminator, so the name is built from the returned length.
  const auto n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  return std::filesystem::path(std::string(target, static_cast<std::size_t>(n))).filename().string();
}

bool automation_allowed(const char* inspectorAddress, const std::optional<std::string>& parentName) {
  // The null test must come first, because a string_view cannot be built from a null pointer.
  if (inspectorAddress == nullptr || !is_loopback_address(inspectorAddress)) return false;
  return parentName && *parentName == "WebKitWebDriver";
}

// An empty XDG_DATA_HOME counts as unset. Without a home the result is the relative path
// ".local/share".
std::string user_data_dir_of(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome) return xdgDataHome;
  return (std::filesystem::path(home ? home : "") / ".local/share").string();
}

}  // namespace pigmora::shell
