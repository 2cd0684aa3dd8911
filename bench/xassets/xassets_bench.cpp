// Asset-path lookups among 50,000 paths; reading bundles beside libzip alone on the
// same zip (5 MB of 500 assets, 1,000 small assets); and a stored (uncompressed)
// 10 MiB asset loaded from its bundle file beside a plain read of a file of its bytes.
//
// Buffers of the large copies: the bundle file is read in one call into a buffer from
// operator new[] (glibc maps allocations this large: the data starts 16 bytes past a
// page), and the asset is inflated (for a stored entry: copied) by libzip from that
// buffer into a std::string allocated the same way. The stored entry's data sits after
// its local header, so its offset within the file sets the source's alignment; the
// counter "src_dst_mod64" reports (source - destination) mod 64 for the run. The plain
// read reads into a buffer from operator new[] too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "boot/xassets/bundle_group.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarn::XAssets;

constexpr size_t kStoredSize = 10u << 20;

std::vector<engine::BundleAssetEntry> TextLike(int count, size_t size, uint32_t seed, const std::string& dir) {
  std::mt19937 rng(seed);
  std::vector<engine::BundleAssetEntry> assets;
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 64 + 32);  // text-like, compresses a little
    assets.push_back({dir + "/file_" + std::to_string(i) + ".txt", "TextAsset", std::move(bytes)});
  }
  return assets;
}

struct World {
  std::string root = (fs::temp_directory_path() / ("xassets_bench_" + std::to_string(::getpid()))).string();
  std::unique_ptr<engine::Engine> eng;
  std::vector<std::string> paths;
  std::vector<uint8_t> big;    // 5 MB, 500 assets
  std::vector<uint8_t> small;  // 1,000 assets of 200 bytes
  std::vector<std::string> small_paths;
  std::string stored_bundle, plain_file;
  std::string stored_path = "assets/data/big.bin";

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
    Write(root + "/streaming/paths.tarn3d", engine::bundle_format::Write("paths.tarn3d", std::move(many)));
    AssetBundleManager::LoadFromInternalSync("paths.tarn3d");

    big = engine::bundle_format::Write("big.tarn3d", TextLike(500, 10 * 1024, 7, "assets/data"));
    auto small_assets = TextLike(1000, 200, 9, "assets/small");
    for (const auto& a : small_assets) small_paths.push_back(a.path);
    small = engine::bundle_format::Write("small.tarn3d", std::move(small_assets));

    // Random bytes do not deflate: the zip stores them.
    std::vector<uint8_t> random(kStoredSize);
    std::mt19937_64 rng(11);
    for (size_t i = 0; i + 8 <= random.size(); i += 8) {
      uint64_t v = rng();
      std::memcpy(random.data() + i, &v, 8);
    }
    stored_bundle = root + "/stored.tarn3d";
    plain_file = root + "/plain.bin";
    Write(plain_file, random);
    Write(stored_bundle, engine::bundle_format::Write("stored.tarn3d", {{stored_path, "TextAsset", random}}));
  }
  ~World() {
    ResetXAssetsState();
    eng.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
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

// The bundle reader: open the bundle and read every asset's bytes.
void ReadAll(benchmark::State& state, const std::vector<uint8_t>& zip) {
  for (auto _ : state) {
    auto b = engine::AssetBundle::LoadFromMemory(zip);
    size_t total = 0;
    for (const auto& name : b->GetAllAssetNames()) total += b->ReadAssetBytes(name).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(zip.size()));
}

// The same zip read entry by entry with libzip alone (the floor of any zip bundle reader).
void LibzipAll(benchmark::State& state, const std::vector<uint8_t>& zip) {
  for (auto _ : state) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &err);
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(zip.size()));
}

void BM_BundleReadAll5MB(benchmark::State& state) { ReadAll(state, W().big); }
BENCHMARK(BM_BundleReadAll5MB)->Unit(benchmark::kMillisecond);
void BM_LibzipAlone5MB(benchmark::State& state) { LibzipAll(state, W().big); }
BENCHMARK(BM_LibzipAlone5MB)->Unit(benchmark::kMillisecond);

void BM_BundleReadAll1000Small(benchmark::State& state) {
  ReadAll(state, W().small);
}
BENCHMARK(BM_BundleReadAll1000Small)->Unit(benchmark::kMicrosecond);
void BM_LibzipAlone1000Small(benchmark::State& state) { LibzipAll(state, W().small); }
BENCHMARK(BM_LibzipAlone1000Small)->Unit(benchmark::kMicrosecond);

// What a game feels: every asset loaded as an engine object (text assets), then the bundle unloaded.
void BM_BundleLoadAssets1000Small(benchmark::State& state) {
  World& w = W();
  for (auto _ : state) {
    auto b = engine::AssetBundle::LoadFromMemory(w.small);
    for (const auto& p : w.small_paths) benchmark::DoNotOptimize(b->LoadAsset(p).Get());
    b->Unload(true);
  }
}
BENCHMARK(BM_BundleLoadAssets1000Small)->Unit(benchmark::kMicrosecond);

// A stored 10 MiB asset: the bundle file opened and the asset loaded as a text asset.
void BM_StoredAsset10MiB(benchmark::State& state) {
  World& w = W();
  double mod64 = 0;
  for (auto _ : state) {
    auto b = engine::AssetBundle::LoadFromFile(w.stored_bundle);
    auto* t = static_cast<engine::TextAsset*>(b->LoadAsset(w.stored_path).Get());
    benchmark::DoNotOptimize(t->Bytes().data());
    if (t->Bytes().size() != kStoredSize) state.SkipWithError("wrong size");
    b->Unload(true);
  }
  {
    // Where the copy's source and destination fall: the entry's data follows its local
    // header (30 bytes, the name, the extra field); both buffers are allocated as the
    // reader allocates them.
    std::ifstream in(w.stored_bundle, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    const std::string name = "a/" + w.stored_path;
    const size_t name_at = file.find(name);
    const size_t header = name_at - 30;
    const size_t extra = static_cast<uint8_t>(file[header + 28]) | (static_cast<uint8_t>(file[header + 29]) << 8);
    const size_t offset = name_at + name.size() + extra;
    std::unique_ptr<uint8_t[]> src(new uint8_t[file.size()]);
    std::string dst(kStoredSize, '\0');
    mod64 = static_cast<double>(
        (reinterpret_cast<uintptr_t>(src.get()) + offset - reinterpret_cast<uintptr_t>(dst.data())) % 64);
  }
  state.counters["src_dst_mod64"] = mod64;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kStoredSize));
}
BENCHMARK(BM_StoredAsset10MiB)->Unit(benchmark::kMillisecond);

// The peer: a plain read of a file holding the same 10 MiB, in one call.
void BM_PlainRead10MiB(benchmark::State& state) {
  World& w = W();
  for (auto _ : state) {
    int fd = ::open(w.plain_file.c_str(), O_RDONLY | O_CLOEXEC);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kStoredSize]);
    size_t done = 0;
    while (done < kStoredSize) {
      ssize_t n = ::read(fd, buf.get() + done, kStoredSize - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf.get());
    if (done != kStoredSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kStoredSize));
}
BENCHMARK(BM_PlainRead10MiB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// Opening alone (the index and every entry's claimed size checked, nothing inflated).
void BM_BundleOpen1000Small(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::AssetBundle::LoadFromMemory(W().small).get());
}
BENCHMARK(BM_BundleOpen1000Small)->Unit(benchmark::kMicrosecond);
}  // namespace
