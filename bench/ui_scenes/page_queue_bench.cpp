// UI scene page stacks: 1,000 queued transitions drained through the transition
// queue (each request masked, each work a stack update answered at once), and
// the stack update alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/core_startup.h"
#include "core/promise/promise.h"
#include "platform/engine/engine.h"
#include "ui/scenes/page_stack.h"
#include "ui/scenes/transition_queue.h"

namespace {

using engine::Value;
using Tarn::Task::Promise;

struct BenchEngine {
  BenchEngine() {
    CoreUtilities::RegisterCoreStartupHooks();
    auto root = std::filesystem::temp_directory_path() / "tarn_ui_scenes_bench";
    std::filesystem::create_directories(root);
    engine::EngineConfig config;
    config.persistent_data_path = (root / "persistent").string();
    config.streaming_assets_path = (root / "streaming").string();
    config.resources_path = (root / "resources").string();
    config.temporary_cache_path = (root / "cache").string();
    instance = std::make_unique<engine::Engine>(config);
    instance->Start();
  }
  std::unique_ptr<engine::Engine> instance;
};

constexpr int kTransitions = 1000;

void BM_QueuedTransitionsDrained(benchmark::State& state) {
  BenchEngine e;
  const std::vector<std::string> pages = {"home", "shop", "bag", "mail"};
  int masks = 0;
  TransitionQueue::InputMask mask{[&] { ++masks; }, [&] { --masks; }};
  double frames = 0, allocs = 0;
  for (auto _ : state) {
    TransitionQueue queue;
    UIScene::PageNodePtr top;
    bench::AllocationScope scope;
    Promise::Ptr last;
    for (int i = 0; i < kTransitions; ++i) {
      const std::string& page = pages[static_cast<size_t>(i) % pages.size()];
      last = queue.Request(
          [&top, &page] {
            PageStack::Push(top, page, PageTransitiveMode::Single, 0, -1, nullptr);
            return Promise::Resolve(Value(page));
          },
          &mask);
    }
    int n = 0;
    while (queue.busy() || masks > 0) {
      e.instance->Tick(1.0f / 60);
      ++n;
    }
    allocs += static_cast<double>(scope.Count());
    frames += n;
    benchmark::DoNotOptimize(last);
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["allocs_per_transition"] = allocs / static_cast<double>(state.iterations()) / kTransitions;
}
BENCHMARK(BM_QueuedTransitionsDrained)->Unit(benchmark::kMillisecond);

void BM_StackPushAndBack(benchmark::State& state) {
  UIScene::PageNodePtr top = std::make_shared<UIScenePageNode>("home");
  PageStackBackResult back;
  bench::AllocationScope scope;
  for (auto _ : state) {
    PageStack::Push(top, "shop", PageTransitiveMode::Group, 0, -1, nullptr);
    PageStack::Back(top, back);
  }
  state.counters["allocs_per_pair"] =
      static_cast<double>(scope.Count()) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_StackPushAndBack);

}  // namespace
