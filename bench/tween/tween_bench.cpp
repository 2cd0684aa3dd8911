// Handle tweens: creation and completion churn, ticking many, many
// completing in one frame, and a tween that eases a float beside the floor
// that eases the same floats without a tween.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/tween/ease_floor.h"
#include "platform/engine/engine.h"
#include "tween/async/tween_composites.h"
#include "tween/async/tween_operation.h"
#include "tween/async/tween_ticker.h"
#include "tween/eases/ease_functions.h"

namespace {

using namespace VK::TweenAsync;

constexpr int kTweens = 100000;
const TweenTicker::TickData kFrame(1.0f / 60.0f, 1.0f);

// Makes and cancels 100,000 delays (pooled: nothing is allocated once warm).
void BM_CreateCompleteChurn(benchmark::State& state) {
  engine::Engine engine;
  std::vector<TweenOperation> ops(kTweens);
  for (auto& op : ops) op = TweenOperation::Delay(1.0f);
  for (auto& op : ops) op.Cancel();
  int64_t allocations = 0;
  for (auto _ : state) {
    const auto before = bench::AllocationCount();
    for (auto& op : ops) op = TweenOperation::Delay(1.0f);
    for (auto& op : ops) op.Cancel();
    allocations += static_cast<int64_t>(bench::AllocationCount() - before);
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kTweens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_tween"] = static_cast<double>(allocations) / static_cast<double>(state.iterations() * kTweens);
}
BENCHMARK(BM_CreateCompleteChurn)->Unit(benchmark::kMillisecond);

// One frame of 100,000 running delays that do not end.
void BM_Tick(benchmark::State& state) {
  engine::Engine engine;
  std::vector<TweenOperation> ops(kTweens);
  for (auto& op : ops) op = TweenOperation::Delay(1e30f);
  for (auto _ : state) TweenTicker::Tick(kFrame);
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kTweens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (auto& op : ops) op.Cancel();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMillisecond);

// 100,000 delays that all end in the same frame (made outside the timing).
void BM_MassCompletion(benchmark::State& state) {
  engine::Engine engine;
  std::vector<TweenOperation> ops(kTweens);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& op : ops) op = TweenOperation::Delay(0.01f);
    state.ResumeTiming();
    TweenTicker::Tick(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kTweens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["left_on_ticker"] = TweenTicker::Count();
}
BENCHMARK(BM_MassCompletion)->Unit(benchmark::kMillisecond);

// N delays made and all ended in one frame, per tween: the cost for N = 100,000
// stays that of N = 1 (removing ticks during the walk costs O(1) each).
void BM_CreateAndCompleteInOneFrame(benchmark::State& state) {
  engine::Engine engine;
  const int n = static_cast<int>(state.range(0));
  std::vector<TweenOperation> ops(static_cast<size_t>(n));
  for (auto _ : state) {
    for (auto& op : ops) op = TweenOperation::Delay(0.01f);
    TweenTicker::Tick(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndCompleteInOneFrame)->Arg(1)->Arg(kTweens);

// The same with sequences of two delays (composites and pooled lists).
void BM_SequenceChurn(benchmark::State& state) {
  engine::Engine engine;
  std::vector<TweenOperation> ops(kTweens / 10);
  int64_t allocations = 0;
  auto round = [&] {
    for (auto& op : ops) op = TweenOperation::Sequence(TweenOperation::Delay(0.0f), TweenOperation::Delay(0.01f));
    TweenTicker::Tick(kFrame);
  };
  round();
  for (auto _ : state) {
    const auto before = bench::AllocationCount();
    round();
    allocations += static_cast<int64_t>(bench::AllocationCount() - before);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ops.size()));
  state.counters["allocs_per_sequence"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * static_cast<int64_t>(ops.size()));
}
BENCHMARK(BM_SequenceChurn)->Unit(benchmark::kMillisecond);

// ---- easing a float: 10,000 tweens beside the floor ----

constexpr int kEased = 10000;
constexpr float kEaseSeconds = 1e6f;  // long enough never to end while measured

// A state type that eases one float from `from` to `to` with the run's ease.
struct FloatEase {
  float* target = nullptr;
  float from = 0.0f, to = 100.0f;
};

inline void EaseFloat(ActionState a, FloatEase& s) {
  float x = a.elapsedTime() / a.duration();
  x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
  *s.target = s.from + (s.to - s.from) * a._ease(x);
}

// The floor: the same ease over 10,000 floats, each with its own time.
void BM_EaseFloor(benchmark::State& state) {
  bench_tween::EaseFloor floor(kEased, &UAnimation::EaseFunc::EaseOutQuad, kEaseSeconds);
  for (auto _ : state) floor.Frame(kFrame.scaledDeltaTime());
  state.counters["ns_per_float"] = benchmark::Counter(static_cast<double>(kEased),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EaseFloor)->Unit(benchmark::kMicrosecond);

// One frame of 10,000 handle tweens, each easing its own float (the ticker's walk alone).
// Registered as a function pointer (`typed` false) or as a lambda without captures, which
// the ticker steps with the hook compiled in.
void HandleTweenEaseFloat(benchmark::State& state, bool typed) {
  engine::Engine engine;
  if (typed) {
    TweenAction<FloatEase>::RegisterUpdate([](ActionState a, FloatEase& s) { EaseFloat(a, s); });
  } else {
    TweenAction<FloatEase>::RegisterUpdate(&EaseFloat);
  }
  std::vector<float> out(kEased, 0.0f);
  std::vector<TweenOperation> ops;
  ops.reserve(kEased);
  for (int i = 0; i < kEased; ++i) {
    TweenOptions options(kEaseSeconds);
    options.set_ease(EaseFuncs::OutQuad);
    ops.push_back(TweenAction<FloatEase>::Prepare(FloatEase{&out[static_cast<size_t>(i)]}, options));
  }
  for (int i = 0; i < 3; ++i) TweenTicker::Tick(kFrame);
  bench::AllocationScope allocs;
  for (int i = 0; i < 100; ++i) TweenTicker::Tick(kFrame);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / 100.0;
  for (auto _ : state) {
    TweenTicker::Tick(kFrame);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(kEased),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (auto& op : ops) op.Cancel();
}
void BM_HandleTweenEaseFloat(benchmark::State& state) { HandleTweenEaseFloat(state, false); }
BENCHMARK(BM_HandleTweenEaseFloat)->Unit(benchmark::kMicrosecond);
void BM_HandleTweenEaseFloatLambda(benchmark::State& state) { HandleTweenEaseFloat(state, true); }
BENCHMARK(BM_HandleTweenEaseFloatLambda)->Unit(benchmark::kMicrosecond);

}  // namespace
