// Asset-path lookups among 50,000 paths, and loading a 5 MB bundle of 500 assets
// beside reading the same zip with libzip alone.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "boot/xassets/bundle_group.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarn::XAssets;

struct World {
  std::string root = (fs::temp_directory_path() / ("xassets_bench_" + std::to_string(::getpid()))).string();
  std::unique_ptr<engine::Engine> eng;
  std::vector<std::string> paths;
  std::vector<uint8_t> big;  // 5 MB, 500 assets

  World() {
    engine::EngineConfig c;
    c.persistent_data_path = root + "/persistent";
    c.streaming_assets_path = root + "/streaming";
    c.resources_path = root + "/resources";
    for (const auto& p : {c.persistent_data_path, c.streaming_assets_path, c.resources_path}) fs::create_directories(p);
    eng = std::make_unique<engine::Engine>(c);
    eng->Start();

    std::vector<engine::BundleAssetEntry> many;
    for (int i = 0; i < 50000; ++i) {
      paths.push_back("assets/ui/prefabs/item_" + std::to_string(i) + ".json");
      many.push_back({paths.back(), "TextAsset", {'x'}});
    }
    Write("paths.tarn3d", engine::bundle_format::Write("paths.tarn3d", std::move(many)));
    AssetBundleManager::LoadFromInternalSync("paths.tarn3d");

    std::mt19937 rng(7);
    std::vector<engine::BundleAssetEntry> assets;
    for (int i = 0; i < 500; ++i) {
      std::vector<uint8_t> bytes(10 * 1024);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 64 + 32);  // text-like, compresses a little
      assets.push_back({"assets/data/file_" + std::to_string(i) + ".txt", "TextAsset", std::move(bytes)});
    }
    big = engine::bundle_format::Write("big.tarn3d", std::move(assets));
  }
  ~World() {
    ResetXAssetsState();
    eng.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root + "/streaming/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

World& W() {
  static World w;
  return w;
}

void BM_AssetPathLookup(benchmark::State& state) {
  World& w = W();
  size_t i = 0;
  bench::AllocationScope allocs;
  for (auto _ : state) {
    bool hit = AssetBundleRuntimeLoader::ContainsAsset_S(w.paths[i]);
    benchmark::DoNotOptimize(hit);
    if (++i == w.paths.size()) i = 0;
  }
  state.counters["allocs_per_lookup"] =
      benchmark::Counter(static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AssetPathLookup);

void BM_BundleLoad5MB(benchmark::State& state) {
  World& w = W();
  for (auto _ : state) {
    auto b = engine::AssetBundle::LoadFromMemory(w.big);
    benchmark::DoNotOptimize(b.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.big.size()));
}
BENCHMARK(BM_BundleLoad5MB)->Unit(benchmark::kMillisecond);

// The same zip read entry by entry with libzip alone (the floor of any zip bundle reader).
void BM_LibzipAlone5MB(benchmark::State& state) {
  World& w = W();
  for (auto _ : state) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(w.big.data(), w.big.size(), 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_int64_t n = zip_get_num_entries(z, 0);
    std::vector<std::vector<uint8_t>> out;
    out.reserve(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
      zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
      out.emplace_back(static_cast<size_t>(st.size));
      zip_fread(f, out.back().data(), st.size);
      zip_fclose(f);
    }
    zip_discard(z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.big.size()));
}
BENCHMARK(BM_LibzipAlone5MB)->Unit(benchmark::kMillisecond);

}  // namespace
