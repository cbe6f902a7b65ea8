#include "host/assets/embed.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "host/assets/html_scripts.h"
#include "host/assets/perfect_hash.h"
#include "host/assets/sha256.h"

namespace pigmora::assets::embed {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeysPerDisplacement = 5;
constexpr int kMaxHashKeys = 10000;

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return std::move(out).str();
}

// Places every bucket, largest first; false when some bucket finds no pair.
bool place(const std::vector<HashParts>& parts, std::size_t pairCount, PerfectHashLayout& layout) {
  const std::size_t n = parts.size();
  std::vector<std::vector<std::size_t>> buckets(pairCount);
  for (std::size_t i = 0; i < n; ++i) buckets[parts[i].g % pairCount].push_back(i);
  std::vector<std::size_t> byLoad(pairCount);
  for (std::size_t b = 0; b < pairCount; ++b) byLoad[b] = b;
  std::stable_sort(byLoad.begin(), byLoad.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  layout.displacements.assign(pairCount, Displacement{0, 0});
  layout.order.assign(n, n);
  std::vector<std::size_t> slots;
  for (std::size_t b : byLoad) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        for (std::size_t k : members) {
          const std::size_t slot = displaced(parts[k], d1, d2) % n;
          if (layout.order[slot] != n || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members.size()) continue;
        for (std::size_t j = 0; j < members.size(); ++j) layout.order[slots[j]] = members[j];
        layout.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

// A C++ string literal, in chunks; octal escapes never run into the next byte.
std::string literal(std::string_view bytes, std::string_view indent) {
  std::string out = "\"";
  std::size_t lineLen = 0;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (lineLen >= 96) {
      out += "\"\n";
      out += indent;
      out += '"';
      lineLen = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
      lineLen += 1;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
      lineLen += 4;
    }
  }
  out += '"';
  return out;
}

std::string view_literal(std::string_view text) {
  return "std::string_view{" + literal(text, "    ") + ", " + std::to_string(text.size()) + "}";
}

std::string displacements(std::string_view name, const std::vector<Displacement>& list) {
  if (list.empty()) return "";
  std::string out = "constexpr Displacement " + std::string(name) + "[] = {";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out += i % 4 == 0 ? "\n    " : " ";
    out += "{" + std::to_string(list[i].d1) + "u, " + std::to_string(list[i].d2) + "u},";
  }
  return out + "\n};\n\n";
}

std::string hash_array(std::string_view name, const std::vector<std::string>& hashes) {
  if (hashes.empty()) return "";
  std::string out = "constexpr ScriptHash " + std::string(name) + "[] = {\n";
  for (const std::string& h : hashes) out += "    {HashKind::Script, " + view_literal(h) + "},\n";
  return out + "};\n\n";
}

std::string hex64(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llxULL", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

std::vector<SiteFile> read_site(const fs::path& dir) {
  if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
  fs::path root = dir;
  if (!root.has_filename()) root = root.parent_path();  // "site/" -> "site"
  std::vector<SiteFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Lexical, so a linked file keeps its own name.
    files.push_back({"/" + entry.path().lexically_relative(root).generic_string(), read_file(entry.path())});
  }
  std::sort(files.begin(), files.end(), [](const SiteFile& a, const SiteFile& b) { return a.key < b.key; });
  return files;
}

std::vector<fs::path> site_inputs(const fs::path& dir) {
  std::vector<fs::path> inputs{fs::absolute(dir)};
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() || entry.is_directory()) inputs.push_back(fs::absolute(entry.path()));
  std::sort(inputs.begin() + 1, inputs.end());
  return inputs;
}

PerfectHashLayout build_perfect_hash(const std::vector<std::string_view>& keys, std::mt19937_64& rng) {
  std::vector<std::string_view> sorted(keys);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    throw std::invalid_argument("duplicate key in perfect-hash map");

  PerfectHashLayout layout;
  if (keys.empty()) return layout;
  const std::size_t pairCount = (keys.size() + kKeysPerDisplacement - 1) / kKeysPerDisplacement;
  std::vector<HashParts> parts(keys.size());
  for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
    layout.hashKey = rng();
    for (std::size_t i = 0; i < keys.size(); ++i) parts[i] = hash_parts(layout.hashKey, keys[i]);
    if (place(parts, pairCount, layout)) return layout;
  }
  throw std::runtime_error("no perfect-hash layout found");
}

std::string brotli_compress(std::string_view bytes, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (out.empty() ||
      !BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(size);
  return out;
}

bool stored_as_is(std::string_view key) { return ends_with(key, ".woff2") || ends_with(key, ".woff"); }

BuiltSite build_site(const std::vector<SiteFile>& input, std::mt19937_64& rng, int quality) {
  std::vector<const SiteFile*> files;
  for (const SiteFile& f : input) files.push_back(&f);
  std::sort(files.begin(), files.end(), [](const SiteFile* a, const SiteFile* b) { return a->key < b->key; });

  BuiltSite site;
  std::map<std::string_view, std::size_t> blobOf;    // content -> compressed copy
  std::map<std::string_view, std::size_t> storedOf;  // content -> copy kept as it is
  std::vector<std::size_t> fileBlob;
  std::vector<std::string_view> fileKeys, pageKeys;
  std::vector<std::vector<std::string>> pageLists;
  for (const SiteFile* f : files) {
    // The same bytes under a font name and another name are two stored copies.
    const bool asIs = stored_as_is(f->key);
    auto& seen = asIs ? storedOf : blobOf;
    auto [it, fresh] = seen.try_emplace(f->content, site.blobs.size());
    if (fresh) {
      site.blobs.push_back(asIs ? f->content : brotli_compress(f->content, quality));
      site.storedBlobs.push_back(asIs);
    }
    fileBlob.push_back(it->second);
    fileKeys.push_back(f->key);
    if (ends_with(f->key, ".js")) site.globalHashes.push_back(policy_hash_source(f->content));
    if (ends_with(f->key, ".html")) {
      pageKeys.push_back(f->key);
      auto& hashes = pageLists.emplace_back();
      for (std::string_view script : inline_scripts(f->content)) hashes.push_back(policy_hash_source(script));
    }
  }

  const PerfectHashLayout fileLayout = build_perfect_hash(fileKeys, rng);
  site.filesKey = fileLayout.hashKey;
  site.fileDisplacements = fileLayout.displacements;
  for (std::size_t i : fileLayout.order) site.files.push_back({std::string(fileKeys[i]), fileBlob[i]});

  const PerfectHashLayout pageLayout = build_perfect_hash(pageKeys, rng);
  site.pagesKey = pageLayout.hashKey;
  site.pageDisplacements = pageLayout.displacements;
  for (std::size_t i : pageLayout.order) site.pages.push_back({std::string(pageKeys[i]), pageLists[i]});
  return site;
}

static bool blob_stored(const BuiltSite& site, std::size_t blob) {
  return blob < site.storedBlobs.size() && site.storedBlobs[blob];
}

std::string emit_source(const BuiltSite& site, std::string_view stamp) {
  std::string out;
  out += "// Generated by pigmora_embed_assets; do not edit.\n";
  out += "// " + std::string(stamp) + "\n";
  out += "#include \"host/assets/asset_table.h\"\n\n";
  out += "namespace {\n\n";
  out += "using pigmora::assets::Displacement;\nusing pigmora::assets::FileEntry;\n";
  out += "using pigmora::assets::HashKind;\nusing pigmora::assets::PageEntry;\n";
  out += "using pigmora::assets::ScriptHash;\n\n";

  for (std::size_t b = 0; b < site.blobs.size(); ++b)
    out += "constexpr unsigned char kBlob" + std::to_string(b) + "[] =\n    " + literal(site.blobs[b], "    ") +
           ";\n\n";

  if (!site.files.empty()) {
    out += "constexpr FileEntry kFiles[] = {\n";
    for (const auto& f : site.files)
      out += "    {" + view_literal(f.key) + ", {kBlob" + std::to_string(f.blob) + ", " +
             std::to_string(site.blobs[f.blob].size()) + "}" + (blob_stored(site, f.blob) ? ", true" : "") + "},\n";
    out += "};\n\n";
  }
  out += displacements("kFileDisplacements", site.fileDisplacements);
  out += hash_array("kGlobalHashes", site.globalHashes);
  for (std::size_t p = 0; p < site.pages.size(); ++p)
    out += hash_array("kPage" + std::to_string(p) + "Hashes", site.pages[p].hashes);
  if (!site.pages.empty()) {
    out += "constexpr PageEntry kPages[] = {\n";
    for (std::size_t p = 0; p < site.pages.size(); ++p) {
      const auto& page = site.pages[p];
      out += "    {" + view_literal(page.key) + ", " +
             (page.hashes.empty() ? std::string("{}") : "kPage" + std::to_string(p) + "Hashes") + "},\n";
    }
    out += "};\n\n";
  }
  out += displacements("kPageDisplacements", site.pageDisplacements);
  out += "}  // namespace\n\n";

  auto or_empty = [](bool present, std::string_view name) { return present ? std::string(name) : std::string("{}"); };
  out += "pigmora::assets::EmbeddedAssetTable pigmora::assets::embedded_asset_table() {\n";
  out += "  return {{" + hex64(site.filesKey) + ", " + or_empty(!site.fileDisplacements.empty(), "kFileDisplacements") +
         ", " + or_empty(!site.files.empty(), "kFiles") + "},\n";
  out += "          " + or_empty(!site.globalHashes.empty(), "kGlobalHashes") + ",\n";
  out += "          {" + hex64(site.pagesKey) + ", " + or_empty(!site.pageDisplacements.empty(), "kPageDisplacements") +
         ", " + or_empty(!site.pages.empty(), "kPages") + "}};\n";
  out += "}\n";
  return out;
}

InMemoryTable::InMemoryTable(BuiltSite site) : site_(std::move(site)) {
  for (const auto& f : site_.files) {
    const std::string& blob = site_.blobs[f.blob];
    files_.push_back({f.key, {reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()}, blob_stored(site_, f.blob)});
  }
  for (const auto& h : site_.globalHashes) global_.push_back({HashKind::Script, h});
  for (const auto& p : site_.pages) {
    auto& list = pageLists_.emplace_back();
    for (const auto& h : p.hashes) list.push_back({HashKind::Script, h});
  }
  for (std::size_t i = 0; i < site_.pages.size(); ++i) pages_.push_back({site_.pages[i].key, pageLists_[i]});
  table_.files = {site_.filesKey, site_.fileDisplacements, files_};
  table_.globalHashes = global_;
  table_.pageHashes = {site_.pagesKey, site_.pageDisplacements, pages_};
}

}  // namespace pigmora::assets::embed
