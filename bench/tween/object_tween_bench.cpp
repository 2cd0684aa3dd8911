// Object tweens: 10,000 running tweens on 10,000 objects. Reports ns per
// tween step (a whole engine frame over the count, and the tween step alone)
// and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "tween/object/tween.h"
#include "tween/object/tween_ext.h"
#include "tween/object/tween_runner.h"

namespace {

using namespace UAnimation;

constexpr int kTweens = 10000;
constexpr float kDt = 1.0f / 60.0f;

// Each object moves back and forth with an eased MoveTo that never completes.
std::vector<std::shared_ptr<Tween>> MakeTweens(int n) {
  std::vector<std::shared_ptr<Tween>> tweens;
  tweens.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto* o = engine::SceneObject::Create("Tweened");
    auto tween = Tween::Make(o);
    TweenExt::MoveTo(*tween, engine::Vector3(0, 0, 0), engine::Vector3(100, 50, 0));
    tween->Duration(1.0f).Mode(TweenMode::PingPong).Ease(&Tween::EaseFunc::EaseOutQuad).Go();
    tweens.push_back(std::move(tween));
  }
  return tweens;
}

double SteadyAllocations(engine::Engine& eng) {
  constexpr int kFrames = 100;
  bench::AllocationScope allocs;
  for (int i = 0; i < kFrames; ++i) eng.Tick(kDt);
  return static_cast<double>(allocs.Count()) / kFrames;
}

// Whole engine frames: the runners' Update calls, the tween steps and the frame's own work.
void BM_EngineFrame(benchmark::State& state) {
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  auto tweens = MakeTweens(kTweens);
  for (int i = 0; i < 3; ++i) eng.Tick(kDt);
  state.counters["allocs_per_frame"] = SteadyAllocations(eng);
  for (auto _ : state) eng.Tick(kDt);
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The runners' passes alone (as the engine calls them), outside a frame.
void BM_RunnerPass(benchmark::State& state) {
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  auto tweens = MakeTweens(kTweens);
  eng.Tick(kDt);
  std::vector<TweenRunner*> runners;
  for (auto& t : tweens) runners.push_back(t->runner());
  bench::AllocationScope allocs;
  for (auto* r : runners) r->Update();
  state.counters["allocs_per_pass"] = static_cast<double>(allocs.Count());
  for (auto _ : state) {
    for (auto* r : runners) r->Update();
  }
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunnerPass)->Unit(benchmark::kMicrosecond);

}  // namespace
