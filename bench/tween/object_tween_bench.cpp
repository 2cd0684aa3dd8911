// Object tweens: 10,000 running tweens on 10,000 objects. Reports ns per
// tween step (a whole engine frame over the count, and the tween step alone)
// and heap allocations per steady frame; the eased ValueTo and MoveTo steps
// beside the floor that eases as many floats without a tween; and 1,000 or
// 10,000 tweens on one object that all end in one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/tween/ease_floor.h"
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

// ---- easing beside the floor ----

constexpr float kLongSeconds = 1e6f;  // never ends while measured

// The floor: the same ease over 10,000 floats, each with its own time.
void BM_EaseFloor(benchmark::State& state) {
  bench_tween::EaseFloor floor(kTweens, &Tween::EaseFunc::EaseOutQuad, kLongSeconds);
  for (auto _ : state) floor.Frame(kDt);
  state.counters["ns_per_float"] = benchmark::Counter(
      static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EaseFloor)->Unit(benchmark::kMicrosecond);

// The runners' passes over 10,000 objects, each with one eased tween made by `configure`.
template <class Configure>
void RunnerPasses(benchmark::State& state, Configure configure) {
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  std::vector<std::shared_ptr<Tween>> tweens;
  std::vector<TweenRunner*> runners;
  for (int i = 0; i < kTweens; ++i) {
    auto tween = Tween::Make(engine::SceneObject::Create("Tweened"));
    configure(*tween, i);
    tween->Duration(kLongSeconds).Ease(&Tween::EaseFunc::EaseOutQuad).Go();
    runners.push_back(tween->runner());
    tweens.push_back(std::move(tween));
  }
  eng.Tick(kDt);  // the frame's delta, read by every step
  for (auto* r : runners) r->Update();
  bench::AllocationScope allocs;
  for (int i = 0; i < 10; ++i)
    for (auto* r : runners) r->Update();
  state.counters["allocs_per_pass"] = static_cast<double>(allocs.Count()) / 10.0;
  for (auto _ : state) {
    for (auto* r : runners) r->Update();
  }
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ValueTo with an ease, its value written to a float of its own.
void BM_ValueToEase(benchmark::State& state) {
  std::vector<float> out(kTweens, 0.0f);
  RunnerPasses(state, [&](Tween& tween, int i) {
    float* target = &out[static_cast<size_t>(i)];
    TweenExt::ValueTo(tween, 0.0f, 100.0f, [target](float v) { *target = v; });
  });
}
BENCHMARK(BM_ValueToEase)->Unit(benchmark::kMicrosecond);

// MoveTo with an ease.
void BM_MoveToEase(benchmark::State& state) {
  RunnerPasses(state, [](Tween& tween, int) {
    TweenExt::MoveTo(tween, engine::Vector3(0, 0, 0), engine::Vector3(100, 50, 0));
  });
}
BENCHMARK(BM_MoveToEase)->Unit(benchmark::kMicrosecond);

// ---- many tweens on one object ending in one frame ----

// N tweens on one object, all ending in the pass that is timed (made outside the timing).
void BM_ManyEndOnOneObject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  auto* o = engine::SceneObject::Create("Crowded");
  eng.Tick(kDt);
  TweenRunner* runner = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) {
      auto tween = Tween::Make(o);
      TweenExt::ValueTo(*tween, 0.0f, 1.0f);
      tween->Duration(kDt / 2.0f).Go();
    }
    runner = o->GetComponent<TweenRunner>();
    state.ResumeTiming();
    runner->Update();
  }
  state.counters["left"] = runner ? runner->tweenCount() : 0;
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyEndOnOneObject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
