// The front end compiled into the executable: a read-only table of
// Brotli-compressed files (fonts, compressed already, as they are) with the script hashes of the page policy, and the
// serving of it on the private scheme.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pigmora::assets {

enum class HashKind : std::uint8_t { Script, Style };

// source: "'sha256-" + 44 Base64 characters + "'" (53 characters).
struct ScriptHash {
  HashKind kind;
  std::string_view source;
  friend bool operator==(const ScriptHash&, const ScriptHash&) = default;
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct FileEntry {
  std::string_view key;                      // URL path with a leading "/"
  std::span<const std::uint8_t> compressed;  // Brotli stream, or the file itself when `stored`
  bool stored = false;                       // already compressed (fonts): kept as it is
};

struct PageEntry {
  std::string_view key;
  std::span<const ScriptHash> hashes;  // inline scripts, document order
};

// Slot that `key` would occupy in a hash-and-displace map; none for an empty map.
std::optional<std::size_t> perfect_hash_slot(std::uint64_t hashKey, std::span<const Displacement> displacements,
                                             std::size_t entryCount, std::string_view key);

template <class Entry>
struct PerfectHashMap {
  std::uint64_t hashKey = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;  // in slot order

  const Entry* find(std::string_view key) const {
    auto slot = perfect_hash_slot(hashKey, displacements, entries.size(), key);
    if (!slot) return nullptr;
    const Entry& entry = entries[*slot];
    return entry.key == key ? &entry : nullptr;
  }
};

// Points into read-only data only, so copies are cheap.
struct EmbeddedAssetTable {
  PerfectHashMap<FileEntry> files;
  std::span<const ScriptHash> globalHashes;  // one per ".js" file, by key
  PerfectHashMap<PageEntry> pageHashes;
};

// Provided by the source that pigmora_embed_assets generates.
EmbeddedAssetTable embedded_asset_table();

// The front-end build writes these into nonce attributes; each occurrence is
// replaced by a fresh number per response.
inline constexpr std::string_view kScriptNoncePlaceholder = "__PIGMORA_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__PIGMORA_STYLE_NONCE__";

class AssetProvider {
 public:
  explicit AssetProvider(EmbeddedAssetTable table);

  void setup();
  // Decompressed bytes; none for a missing key or an undecodable stream.
  std::optional<std::vector<std::uint8_t>> find_asset(std::string_view key) const;
  // (key, stored compressed bytes) in table order.
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets() const;
  // globalHashes, then the page's inline-script hashes when `key` is a page.
  std::vector<ScriptHash> hashes_for_page(std::string_view key) const;

 private:
  EmbeddedAssetTable table_;
};

struct AssetResponse {
  int status = 200;
  std::vector<std::uint8_t> body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type not included
};

using NonceSource = std::function<std::uint64_t()>;

// 8 bytes from getrandom(); throws std::system_error if the kernel refuses.
std::uint64_t secure_nonce();

// Receives one line per fallback taken; empty by default. Set it before
// serving starts.
using DebugLog = std::function<void(std::string_view)>;
void set_debug_log(DebugLog log);

// requestUri is the full address, e.g. "pigmo://localhost/index.html?x#y";
// origin is the page's own origin.
AssetResponse serve_asset(const AssetProvider& provider, std::string_view requestUri, std::string_view policyText,
                          std::string_view origin, const NonceSource& nonce = secure_nonce);

// Replaces the nonce placeholders in pageText and returns the policy header.
std::string compose_policy(std::string_view policyText, std::string& pageText, const std::vector<ScriptHash>& hashes,
                           const NonceSource& nonce);

}  // namespace pigmora::assets
