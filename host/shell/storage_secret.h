// The workspace's storage secret: 256 random bits, made at first start and
// kept in the user's keyring, or in a file only the user can read when no
// keyring answers. Never logged or shown.
#pragma once

#include <filesystem>
#include <string>

namespace pigmora::shell {

struct StorageSecretSource {
  bool useKeyring = true;            // try the Secret Service first
  std::filesystem::path fallbackFile; // e.g. $XDG_DATA_HOME/<app id>/storage-secret
};

// Returns 64 lower-case hex characters; the same text on every start.
// Throws std::runtime_error when neither place can hold the secret.
std::string load_or_create_storage_secret(const StorageSecretSource& source);

}  // namespace pigmora::shell
