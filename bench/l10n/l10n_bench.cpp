// String tables: CSV decoding of a 2 MB table of 20,000 records, the record
// reader once warm, a lookup that falls through three modules with two
// fallbacks each, and an asynchronous load of the table over frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "l10n/csv_decoder.h"
#include "l10n/decoder_impl.h"
#include "l10n/localize.h"
#include "platform/engine/engine.h"

namespace {

using namespace ULocalization;

constexpr int kRecords = 20000;

std::string Table(const std::string& language, int records = kRecords) {
  std::string text = "language," + language + ",version,3\n";
  std::string value(90, 'x');
  for (int i = 0; i < records; ++i) {
    text += "ui_key_" + std::to_string(i) + ",\"" + value + ", #" + std::to_string(i) + "\"\r\n";
  }
  return text;
}

void BM_CSVDecode(benchmark::State& state) {
  const std::string text = Table("en");
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    auto c = DecoderImpl::CSVDecode(text);
    allocations += scope.Count();
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["allocs/record"] = static_cast<double>(allocations) / static_cast<double>(state.iterations()) / kRecords;
}
BENCHMARK(BM_CSVDecode)->Unit(benchmark::kMillisecond);

void BM_ReadLineNoAlloc(benchmark::State& state) {
  const std::string text = Table("en");
  std::vector<std::string> words;
  uint64_t allocations = 0, records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CSVDecoder decoder{text};
    decoder.ReadLineNoAlloc(words);  // warm: the list has its strings
    decoder.ReadLineNoAlloc(words);
    state.ResumeTiming();
    bench::AllocationScope scope;
    while (decoder.ReadLineNoAlloc(words)) ++records;
    allocations += scope.Count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["allocs/record"] = static_cast<double>(allocations) / static_cast<double>(records);
}
BENCHMARK(BM_ReadLineNoAlloc)->Unit(benchmark::kMillisecond);

// The key sits in the last fallback of the last of three modules.
void BM_LookupThroughModules(benchmark::State& state) {
  engine::Engine engine;
  // Load through a loader that hands out the prepared tables by path.
  std::vector<std::pair<std::string, std::string>> files;
  for (int m = 0; m < 3; ++m) {
    for (const char* lan : {"en", "fr", "de"}) {
      std::string rows = "language," + std::string(lan) + "\n";
      for (int i = 0; i < 1000; ++i) {
        // Appended piece by piece: the + chain gives GCC 12 a false -Wrestrict in release.
        rows += 'm';
        rows += std::to_string(m);
        rows += '_';
        rows += lan;
        rows += '_';
        rows += std::to_string(i);
        rows += ",v\n";
      }
      if (m == 2 && std::string(lan) == "de") rows += "shop_title_banner,The Lantern Market\n";
      files.emplace_back(std::string(lan) + "/mod" + std::to_string(m) + ".csv", rows);
    }
  }
  std::vector<std::unique_ptr<engine::TextAsset>> assets;
  Loader loader = Loader::Keyed(&files, [&](std::string path) -> engine::Ref<engine::TextAsset> {
    for (auto& [p, rows] : files) {
      if (p == path) {
        assets.push_back(std::make_unique<engine::TextAsset>(p, rows));
        return engine::Ref<engine::TextAsset>(assets.back().get());
      }
    }
    return {};
  });
  for (int m = 0; m < 3; ++m) Localize::Load("mod" + std::to_string(m), "csv", "en", {"fr", "de"}, loader);
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    std::string_view v;
    const std::string* module = nullptr;
    benchmark::DoNotOptimize(Localize::TryGetValue("shop_title_banner", v, module));
    benchmark::DoNotOptimize(v);
    allocations += scope.Count();
  }
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  Localize::UnloadAll();
}
BENCHMARK(BM_LookupThroughModules);

// Frames a LoadAsync of the table takes and its longest step (real clock; the
// first step runs inside the LoadAsync call). The second size shows the yielding.
void BM_LoadAsyncFrames(benchmark::State& state) {
  const std::string text = Table("en", static_cast<int>(state.range(0)));
  double longest = 0, frames = 0;
  for (auto _ : state) {
    engine::Engine engine;
    engine.Start();
    std::vector<std::unique_ptr<engine::TextAsset>> assets;
    Loader loader = Loader::Keyed(&text, [&](std::string path) {
      assets.push_back(std::make_unique<engine::TextAsset>(path, text));
      return engine::Ref<engine::TextAsset>(assets.back().get());
    });
    bool done = false;
    const auto s0 = std::chrono::steady_clock::now();  // the first step runs inside the call
    Localize::LoadAsync("big", "csv", "en", {}, loader, nullptr,
                        LoadCompleted::Keyed(&done, [&](std::shared_ptr<LocalizeModule>) { done = true; }));
    longest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
    int n = 0;
    while (!done && n < 10000) {
      const auto t0 = std::chrono::steady_clock::now();
      engine.Tick(1.0f / 60.0f);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > longest) longest = ms;
      ++n;
    }
    frames = n;
  }
  state.counters["frames"] = frames;
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_LoadAsyncFrames)->Arg(kRecords)->Arg(10 * kRecords)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
