// The workspace's storage secret: 256 random bits, made at first start and
// kept in the user's keyring and in a file only the user can read, so that a
// keyring that does not answer on some start does not lock the workspace
// away. Never logged or shown.
//
// A secret that exists but cannot be read is never replaced: every secret
// that can be read goes to the page, which opens the workspace with the one
// that fits and then names it with `keep_storage_secret`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pigmora::shell {

struct StorageSecretSource {
  bool useKeyring = true;             // ask the Secret Service too
  std::filesystem::path fallbackFile; // e.g. $XDG_DATA_HOME/<app id>/storage-secret
};

struct StorageSecrets {
  // Every secret that could be read, without repeats: the keyring's first,
  // then the file's (its first line is the current one, later lines are
  // secrets used before). Each is 64 lower-case hex characters.
  std::vector<std::string> known;
  // Made on this start because no secret existed anywhere; not stored until
  // it is kept. Then `known` holds only it.
  bool fresh = false;
  // For the user: what could not be read, and where. Such places are left
  // exactly as they are.
  std::vector<std::string> problems;
  // Whether each place may be written when a secret is kept.
  bool keyringWritable = false;
  bool fileWritable = false;
};

// Upper-case hex, blanks around it and a CRLF line end all name the same
// key; anything else is not a secret.
std::optional<std::string> normalize_secret(std::string_view text);

StorageSecrets load_storage_secrets(const StorageSecretSource& source);

// Makes `secret` the current one: first in the file (the others stay listed
// after it, so older backups and set-aside copies still open), then in the
// keyring. Places that could not be read are not touched. Answers an empty
// text on success, else what failed. A secret that is not in `secrets.known`
// is refused.
std::string keep_storage_secret(const StorageSecretSource& source, StorageSecrets& secrets,
                                const std::string& secret);

}  // namespace pigmora::shell
