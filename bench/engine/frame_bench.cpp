// One engine frame over many behaviours that override Update, and the cost of
// resuming frame routines. Both report heap allocations per steady-state frame.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class Spinner : public engine::Behaviour {
 public:
  void Update() override { angle += 90.0f * engine::Time::deltaTime(); }
  float angle = 0.0f;
};

class Host : public engine::Behaviour {};

// Heap allocations per frame over 100 steady-state frames, counted apart from
// the timing loop so that the benchmark library's own allocations stay out.
double SteadyAllocations(engine::Engine& eng) {
  constexpr int kFrames = 100;
  bench::AllocationScope allocs;
  for (int i = 0; i < kFrames; ++i) eng.Tick(kDt);
  return static_cast<double>(allocs.Count()) / kFrames;
}

// A frame with `n` behaviours overriding Update (one per object).
void BM_FrameUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  for (int i = 0; i < n; ++i) engine::SceneObject::Create("Spinner")->AddComponent<Spinner>();
  for (int i = 0; i < 3; ++i) eng.Tick(kDt);  // Start, first Updates, grown buffers

  state.counters["allocs_per_frame"] = SteadyAllocations(eng);
  for (auto _ : state) eng.Tick(kDt);
  state.counters["per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

engine::Routine Loop(int* counter) {
  while (true) {
    ++*counter;
    co_await engine::NextFrame();
  }
}

// `n` routines each resumed once per frame.
void BM_RoutineResume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  Host* host = engine::SceneObject::Create("Host")->AddComponent<Host>();
  int counter = 0;
  for (int i = 0; i < n; ++i) host->StartRoutine(Loop(&counter));
  for (int i = 0; i < 3; ++i) eng.Tick(kDt);

  state.counters["allocs_per_frame"] = SteadyAllocations(eng);
  for (auto _ : state) eng.Tick(kDt);
  benchmark::DoNotOptimize(counter);
  state.counters["per_resume"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
