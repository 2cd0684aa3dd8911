// Cold boot of the sample game, as the client runs it: from the engine's
// creation to the first plugin's __main, in wall time and frames, split into
// engine start (the engine, start-up hooks, boot scene and the boot routine's
// device-id and version checks), bundle loading (the built-in UI with the boot
// page before the Lua host, the plugin bundles after the binding), Lua binding
// and plugin launch.
//
// Each iteration makes a new engine, boot scene, bundle state and Lua VM over
// the packed sample; the files themselves are in the OS cache after the first
// iteration, and the persistent folder is reused. Frames are fixed 1/60 s
// steps run back to back, so the figures are work, not pacing.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/client_boot.h"
#include "platform/engine/diagnostics/log_console.h"

#ifndef TARN_SAMPLE_DATA
#define TARN_SAMPLE_DATA "examples/sample"
#endif

namespace {

namespace fs = std::filesystem;
using TarnClient::BootPhase;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMaxFrames = 600;

engine::EngineConfig SampleConfig() {
  const fs::path root(TARN_SAMPLE_DATA);
  const fs::path scratch = fs::temp_directory_path() / "tarn_cold_boot_bench";
  fs::create_directories(scratch / "persistent");
  fs::create_directories(scratch / "cache");
  engine::EngineConfig c;
  c.resources_path = (root / "resources").string();
  c.streaming_assets_path = (root / "streaming").string();
  c.persistent_data_path = (scratch / "persistent").string();
  c.temporary_cache_path = (scratch / "cache").string();
  return c;
}

void BM_ColdBootToPluginMain(benchmark::State& state) {
  const engine::EngineConfig config = SampleConfig();
  std::array<double, TarnClient::kBootPhaseCount> ms{};
  std::array<double, TarnClient::kBootPhaseCount> frames{};
  for (auto _ : state) {
    std::optional<TarnClient::ClientBoot> boot;
    boot.emplace(config);
    boot->engine().Console().SetCaptureEntries(false);
    std::string error;
    if (!boot->Start(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    for (int i = 0; i < kMaxFrames && !boot->timeline().finished(); ++i) boot->engine().Tick(kDt);
    if (!boot->timeline().finished()) {
      state.SkipWithError("the sample's plugin did not reach __main");
      break;
    }
    const TarnClient::BootTimeline& t = boot->timeline();
    for (int p = 0; p < TarnClient::kBootPhaseCount; ++p) {
      ms[p] += t.Milliseconds(static_cast<BootPhase>(p));
      frames[p] += t.Frames(static_cast<BootPhase>(p));
    }
    state.PauseTiming();
    boot.reset();  // shutting the engine down is not part of the boot
    state.ResumeTiming();
  }
  const char* names[] = {"engine_start", "bundle_loading", "lua_binding", "plugin_launch"};
  double total_ms = 0, total_frames = 0;
  for (int p = 0; p < TarnClient::kBootPhaseCount; ++p) {
    state.counters[std::string(names[p]) + "_ms"] = benchmark::Counter(ms[p], benchmark::Counter::kAvgIterations);
    state.counters[std::string(names[p]) + "_frames"] =
        benchmark::Counter(frames[p], benchmark::Counter::kAvgIterations);
    total_ms += ms[p];
    total_frames += frames[p];
  }
  state.counters["total_ms"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
  state.counters["total_frames"] = benchmark::Counter(total_frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdBootToPluginMain)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
