#include "host/shell/storage_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>

#include "host/common/secure_random.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace pigmora::shell {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.quorveltech.pigmora.StorageSecret",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

bool is_secret_text(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string fresh_secret() {
  std::array<std::uint8_t, 32> bytes{};
  fill_secure_random(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::optional<std::string> keyring_lookup(bool& reachable) {
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "purpose", "workspace", nullptr);
  if (error) {
    reachable = false;
    g_error_free(error);
    return std::nullopt;
  }
  reachable = true;
  if (!value) return std::nullopt;
  std::string text(value);
  secret_password_free(value);
  if (!is_secret_text(text)) return std::nullopt;
  return text;
}

bool keyring_store(const std::string& secret) {
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Pigmora workspace key",
                                           secret.c_str(), nullptr, &error, "purpose", "workspace", nullptr);
  if (error) g_error_free(error);
  return ok;
}

std::optional<std::string> file_read(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  if (!is_secret_text(text)) return std::nullopt;
  return text;
}

void file_write(const std::filesystem::path& file, const std::string& secret) {
  std::filesystem::create_directories(file.parent_path());
  auto tmp = file;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create the storage secret file");
  ::fchmod(fd, 0600);
  std::string line = secret + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write the storage secret file");
  }
}

}  // namespace

std::string load_or_create_storage_secret(const StorageSecretSource& source) {
  bool reachable = false;
  if (source.useKeyring) {
    if (auto hit = keyring_lookup(reachable)) return *hit;
  }
  // A file from an earlier start wins over a new secret, or its workspace
  // could no longer be opened.
  if (auto hit = file_read(source.fallbackFile)) {
    ::chmod(source.fallbackFile.c_str(), 0600);
    return *hit;
  }
  std::string secret = fresh_secret();
  if (source.useKeyring && reachable && keyring_store(secret)) return secret;
  file_write(source.fallbackFile, secret);
  return secret;
}

}  // namespace pigmora::shell
