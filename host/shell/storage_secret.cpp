/*
 * Gathers the workspace's storage secret from the keyring and a key file, and writes the chosen
 * one back. `load_storage_secrets` reads the keyring, then the file, into one list without
 * repeats, and makes a random secret only when that list is empty and no problem was noted. Each
 * reader also sets a writable flag, which `keep_storage_secret` obeys, so a place with unusable
 * content is not overwritten. The keyring's value stays in a file-level variable between the two
 * calls, so loading has to come before keeping in the same process.
 */
#include "host/shell/storage_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>

#include "host/common/secure_random.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace pigmora::shell {
namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in every lookup, so changing the name or the
// "purpose" attribute would make items already stored impossible to find.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.quorveltech.pigmora.StorageSecret",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

std::string fresh_secret() {
  std::array<std::uint8_t, 32> bytes{};
  fill_secure_random(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Two digits per byte, high half first: 0xa7 becomes "a7", and 32 bytes give the 64 characters
  // `normalize_secret` asks for.
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

void add_known(StorageSecrets& secrets, const std::string& secret) {
  if (std::find(secrets.known.begin(), secrets.known.end(), secret) == secrets.known.end())
    secrets.known.push_back(secret);
}

// A bus or service that is not there; anything else is a keyring that
// answered with a failure.
bool is_absent(const GError* error) {
  // An absent keyring adds no problem, so a first start without one can still make a fresh secret.
  // Its writable flag stays false, though, so nothing is stored there later.
  if (error->domain == G_IO_ERROR) return true;
  if (error->domain != G_DBUS_ERROR) return false;
  return error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND ||
         error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED || error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED ||
         error->code == G_DBUS_ERROR_DISCONNECTED || error->code == G_DBUS_ERROR_TIMEOUT ||
         error->code == G_DBUS_ERROR_NO_REPLY;
}

std::optional<std::string> keyring_current;  // what the keyring held at start, for `keep`

void read_keyring(StorageSecrets& secrets) {
  // Cleared first, so that a failed lookup leaves no value from an earlier load behind.
  keyring_current.reset();
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "purpose", "workspace", nullptr);
  if (error) {
    if (!is_absent(error))
      secrets.problems.push_back(std::string("The keyring could not be read: ") + error->message);
    g_error_free(error);
    return;
  }
  // No value and no error means that the keyring answered and holds no such item, so one may be
  // added.
  if (!value) {
    secrets.keyringWritable = true;
    return;
  }
  std::string text(value);
  secret_password_free(value);
  if (auto secret = normalize_secret(text)) {
    keyring_current = *secret;
    secrets.keyringWritable = true;
    add_known(secrets, *secret);
  } else {
    // `keyringWritable` stays false here, which keeps the unusable item from being replaced later.
    secrets.problems.push_back("The keyring's \"Pigmora workspace key\" item is not a key Pigmora can use");
  }
  wipe_secret(text);
}

std::string describe(const std::filesystem::path& file, int error) {
  return "The key file " + file.string() + " could not be read: " + std::generic_category().message(error);
}

void read_file(const std::filesystem::path& file, StorageSecrets& secrets) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // A missing file is the normal first start: nothing can be lost, so it may be created.
    if (errno == ENOENT) secrets.fileWritable = true;
    else secrets.problems.push_back(describe(file, errno));
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    secrets.problems.push_back("The key file " + file.string() + " is a folder, not a file");
    return;
  }
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and that is
  // reported as a problem.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    secrets.problems.push_back(describe(file, errno));
    return;
  }
  std::string text;
  char chunk[512];
  int failure = 0;
  for (;;) {
    const auto n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0 || text.size() > 64 * 1024) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  wipe_secret(chunk);
  // Narrows a file with wider permissions to its owner, through the descriptor just read and not
  // through the path.
  if (failure == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, 0600);
  ::close(fd);
  if (failure != 0) {
    secrets.problems.push_back(describe(file, failure));
    wipe_secret(text);
    return;
  }
  std::vector<std::string> found;
  bool damaged = false;
  // A last line without a line break counts too: `end` becomes the text's size, and `start` then
  // passes it and ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
      if (auto secret = normalize_secret(line)) found.push_back(*secret);
      else damaged = true;
    }
    start = end + 1;
  }
  wipe_secret(text);
  // All or nothing: one damaged line keeps the good ones out of `known` as well and leaves the
  // file unwritable, since a rewrite would drop the damaged line.
  if (damaged || found.empty()) {
    secrets.problems.push_back("The key file " + file.string() + " does not hold a key Pigmora can use");
    return;
  }
  secrets.fileWritable = true;
  for (const auto& s : found) add_known(secrets, s);
}

std::string write_file(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays on one filesystem and swaps old
  // for new in one step. A failure before that leaves the old key file in place.
  auto tmp = file;
  tmp += ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + tmp.string() + ": " + std::generic_category().message(errno);
  ::fchmod(fd, 0600);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  // A short write counts as a failure, and the data is synced before the rename can put it in the
  // old file's place.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  wipe_secret(text);
  // `close` stands first so that it runs even when `ok` is already false.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return "cannot write " + file.string();
  }
  return {};
}

bool keyring_store(const std::string& secret) {
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Pigmora workspace key",
                                           secret.c_str(), nullptr, &error, "purpose", "workspace", nullptr);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace

std::optional<std::string> normalize_secret(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  text = text.substr(first, last - first + 1);
  // 64 hex digits are 256 bits. The size is checked after trimming, so a key followed by CRLF
  // passes, while a blank inside it fails the digit test below.
  if (text.size() != 64) return std::nullopt;
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return out;
}

StorageSecrets load_storage_secrets(const StorageSecretSource& source) {
  StorageSecrets secrets;
  if (source.useKeyring) read_keyring(secrets);
  read_file(source.fallbackFile, secrets);
  // A noted problem prevents a new secret, because the unreadable place may hold the one that
  // opens the workspace.
  if (secrets.known.empty() && secrets.problems.empty()) {
    // Nothing exists anywhere: a new secret, stored once the page keeps it.
    secrets.known.push_back(fresh_secret());
    secrets.fresh = true;
  }
  return secrets;
}

std::string keep_storage_secret(const StorageSecretSource& source, StorageSecrets& secrets,
                                const std::string& secret) {
  auto it = std::find(secrets.known.begin(), secrets.known.end(), secret);
  if (it == secrets.known.end()) return "not a known storage secret";
  // Moves the chosen secret to the front and keeps the others in order: keeping C in A, B, C gives
  // C, A, B. The file's first line is thereby the current secret.
  std::rotate(secrets.known.begin(), it, it + 1);
  std::string failure;
  bool stored = false;
  // The file first: a secret leaves the keyring only once the file lists it.
  if (secrets.fileWritable) {
    failure = write_file(source.fallbackFile, secrets.known);
    stored = failure.empty();
  }
  // An empty `keyring_current` differs from any secret, so an empty keyring is filled here. When
  // it already holds this secret, no write is made and it counts as stored. One place that holds
  // the secret is enough for success.
  if (source.useKeyring && secrets.keyringWritable && keyring_current != secret) {
    if (keyring_store(secret)) {
      keyring_current = secret;
      stored = true;
    }
  } else if (keyring_current == secret) {
    stored = true;
  }
  secrets.fresh = false;
  if (!stored && failure.empty()) failure = "neither the keyring nor the key file can hold the storage secret";
  return stored ? std::string() : failure;
}

}  // namespace pigmora::shell
