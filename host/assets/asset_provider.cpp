/*
 * Turns a key into the bytes of an embedded file and collects the script hashes that go with a
 * page. A lookup goes through the table's perfect-hash map, then either copies the entry's bytes
 * or runs them through a streaming Brotli decoder. The provider holds only views, so the memory
 * behind the table must outlive it. Its methods change nothing and need no particular call order.
 */
#include <brotli/decode.h>

#include <memory>

#include "host/assets/asset_table.h"

namespace pigmora::assets {

namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  // Starts at one byte at least, because doubling zero would never make room. A 10-byte stream
  // that expands to 35 bytes uses buffers of 10, 20 and 40, and is then trimmed to 35.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stored.size(), 1));
  const std::uint8_t* in = stored.data();
  std::size_t availIn = stored.size();
  std::size_t written = 0;
  while (true) {
    // Recomputed on each pass because resize may move the buffer. The input pointer and count are
    // kept instead, so the decoder resumes where it stopped.
    std::uint8_t* next = out.data() + written;
    std::size_t availOut = out.size() - written;
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &availIn, &in, &availOut, &next, nullptr);
    written = out.size() - availOut;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // Truncated streams, corrupt streams and bytes after the end all fail.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || availIn != 0) return std::nullopt;
    out.resize(written);
    return out;
  }
}

}  // namespace

AssetProvider::AssetProvider(EmbeddedAssetTable table) : table_(table) {}

void AssetProvider::setup() {}

std::optional<std::vector<std::uint8_t>> AssetProvider::find_asset(std::string_view key) const {
  const FileEntry* entry = table_.files.find(key);
  if (!entry) return std::nullopt;
  if (entry->stored) return std::vector<std::uint8_t>(entry->compressed.begin(), entry->compressed.end());
  return decompress(entry->compressed);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetProvider::list_assets() const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
  out.reserve(table_.files.entries.size());
  // The views show the bytes as stored, still compressed unless the entry is marked stored, and
  // stay valid only as long as the table's memory.
  for (const FileEntry& e : table_.files.entries) out.emplace_back(e.key, e.compressed);
  return out;
}

std::vector<ScriptHash> AssetProvider::hashes_for_page(std::string_view key) const {
  std::vector<ScriptHash> out(table_.globalHashes.begin(), table_.globalHashes.end());
  // A key that is not a page, or is not in the table at all, gets the global hashes alone.
  if (const PageEntry* page = table_.pageHashes.find(key)) out.insert(out.end(), page->hashes.begin(), page->hashes.end());
  return out;
}

}  // namespace pigmora::assets
