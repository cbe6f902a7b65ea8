// Build-time side of the asset table: reads the front end's output folder,
// compresses it, lays out the maps and writes them as C++ source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/asset_table.h"

namespace pigmora::assets::embed {

struct SiteFile {
  std::string key;  // "/" + path in the folder
  std::string content;
};

// Every file below `dir`, sorted by key; throws std::runtime_error.
std::vector<SiteFile> read_site(const std::filesystem::path& dir);

// Every file and folder below `dir` (and `dir` itself): adding, removing or
// changing any of them must regenerate the table.
std::vector<std::filesystem::path> site_inputs(const std::filesystem::path& dir);

struct PerfectHashLayout {
  std::uint64_t hashKey = 0;
  std::vector<Displacement> displacements;  // one per started group of five keys
  std::vector<std::size_t> order;           // order[slot] = index into the keys
};

// Throws std::invalid_argument for duplicate keys.
PerfectHashLayout build_perfect_hash(const std::vector<std::string_view>& keys, std::mt19937_64& rng);

struct BuiltSite {
  struct File {
    std::string key;
    std::size_t blob;  // index into blobs
  };
  struct Page {
    std::string key;
    std::vector<std::string> hashes;
  };
  std::vector<std::string> blobs;  // distinct compressed contents
  std::vector<bool> storedBlobs;   // per blob: the file's own bytes, not Brotli
  std::uint64_t filesKey = 0;
  std::vector<Displacement> fileDisplacements;
  std::vector<File> files;  // slot order
  std::vector<std::string> globalHashes;
  std::uint64_t pagesKey = 0;
  std::vector<Displacement> pageDisplacements;
  std::vector<Page> pages;  // slot order
};

BuiltSite build_site(const std::vector<SiteFile>& files, std::mt19937_64& rng, int quality = 11);

// The source file; `stamp` goes into its first comment lines.
std::string emit_source(const BuiltSite& site, std::string_view stamp);

// A table over a site built at run time (tests and benchmarks).
class InMemoryTable {
 public:
  explicit InMemoryTable(BuiltSite site);
  InMemoryTable(const InMemoryTable&) = delete;
  InMemoryTable& operator=(const InMemoryTable&) = delete;
  EmbeddedAssetTable table() const { return table_; }
  const BuiltSite& site() const { return site_; }

 private:
  BuiltSite site_;
  std::vector<FileEntry> files_;
  std::vector<ScriptHash> global_;
  std::vector<std::vector<ScriptHash>> pageLists_;
  std::vector<PageEntry> pages_;
  EmbeddedAssetTable table_;
};

std::string brotli_compress(std::string_view bytes, int quality = 11);

// Formats that are compressed already (WOFF2 is Brotli inside): a second
// Brotli pass gains nothing and costs a decompression per request.
bool stored_as_is(std::string_view key);

}  // namespace pigmora::assets::embed
