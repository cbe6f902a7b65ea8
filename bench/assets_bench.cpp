// Time to serve an embedded asset: lookup, Brotli decompression and, for
// pages, the composed policy. The table is built in memory from a front-end
// output folder (argument, $PIGMORA_WEB_OUT, the default build folder, or the
// test fixture), with the same layout the executable embeds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "host/assets/asset_table.h"
#include "host/assets/embed.h"

namespace {

using namespace pigmora::assets;

constexpr std::string_view kPolicy =
    "default-src 'self' pigmo: asset:; img-src 'self' asset: data: blob: https:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; script-src 'self' 'unsafe-inline'; connect-src 'self' https: http://localhost:* ipc: "
    "pigmo:; frame-src 'none'; object-src 'none'; base-uri 'self'; form-action 'self'";
constexpr std::string_view kOrigin = "pigmo://localhost";

// Owns the bytes that gProvider's copied table points into, so it has to be filled first and
// outlive the provider. Declared before gProvider, it is also destroyed after it.
std::unique_ptr<embed::InMemoryTable> gTable;
std::unique_ptr<AssetProvider> gProvider;
std::string gLargest;      // largest file
std::string gLargestPage;  // largest HTML page

void serve(benchmark::State& state, const std::string& key) {
  const std::string uri = "pigmo://localhost" + key;
  // The same key is served on each pass, so the size left by the last pass stands for all of them.
  // 1000 iterations of a 2048-byte body report 2,048,000 bytes, counted on the decoded body rather
  // than on the Brotli stream.
  std::size_t bytes = 0;
  for (auto _ : state) {
    AssetResponse r = serve_asset(*gProvider, uri, kPolicy, kOrigin);
    bytes = r.body.size();
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(key);
}

void find_only(benchmark::State& state, const std::string& key) {
  for (auto _ : state) benchmark::DoNotOptimize(gProvider->find_asset(key));
  state.SetLabel(key);
}

// Times only the hash, the slot lookup and the key comparison, with no decompression. It stays a
// miss only while the site holds no file with this key.
void lookup_miss(benchmark::State& state) {
  const auto table = gTable->table();
  for (auto _ : state) benchmark::DoNotOptimize(table.files.find("/palettes/12"));
}

}  // namespace

int main(int argc, char** argv) {
  // Must run before argv is read: it removes the benchmark library's own flags, so that what
  // remains in argv[1] is the folder.
  benchmark::Initialize(&argc, argv);
  namespace fs = std::filesystem;
  fs::path dir;
  // The argument is taken unchecked, and read_site throws if it is not a folder. An environment
  // value that is not a folder is passed over for the next choice instead.
  if (argc > 1) dir = argv[1];
  else if (const char* env = std::getenv("PIGMORA_WEB_OUT"); env && fs::is_directory(env)) dir = env;
  else if (fs::is_directory(PIGMORA_BENCH_SITE_DIR)) dir = PIGMORA_BENCH_SITE_DIR;
  else dir = PIGMORA_ASSETS_FIXTURE_DIR;

  const auto files = embed::read_site(dir);
  std::size_t total = 0, largest = 0, largestPage = 0;
  for (const auto& f : files) {
    total += f.content.size();
    // With >= a tie goes to the later key in read_site's sorted order, and a site of empty files
    // still yields a name. gLargest stays empty only when there are no files.
    if (f.content.size() >= largest) largest = f.content.size(), gLargest = f.key;
    if (f.key.ends_with(".html") && f.content.size() >= largestPage) largestPage = f.content.size(), gLargestPage = f.key;
  }
  // The seed changes on each run, so the hash key and the slot layout differ between runs while
  // the contents stay the same.
  std::mt19937_64 rng(std::random_device{}());
  gTable = std::make_unique<embed::InMemoryTable>(embed::build_site(files, rng));
  gProvider = std::make_unique<AssetProvider>(gTable->table());
  std::size_t stored = 0;
  // Identical contents share one blob, so this sum and the blob count can cover fewer items than
  // the file count printed beside them.
  for (const auto& b : gTable->site().blobs) stored += b.size();
  std::printf("site %s: %zu files, %zu bytes, %zu stored copies, %zu compressed bytes\n", dir.c_str(), files.size(),
              total, gTable->site().blobs.size(), stored);
  std::printf("largest asset %s (%zu bytes); largest page %s (%zu bytes)\n", gLargest.c_str(), largest,
              gLargestPage.c_str(), largestPage);

  benchmark::RegisterBenchmark("serve_largest_asset", serve, gLargest)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("find_largest_asset", find_only, gLargest)->Unit(benchmark::kMicrosecond);
  // A site without HTML pages leaves the name empty, and there is then nothing to measure here.
  if (!gLargestPage.empty())
    benchmark::RegisterBenchmark("serve_largest_page", serve, gLargestPage)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("serve_application_page", serve, std::string("/"))->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("lookup_miss", lookup_miss);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
