// SyncContext: posts from four worker threads drained by the main thread, and
// the main thread's own post-and-drain path.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/engine/threading/sync_context.h"

namespace {

// Four workers each post `per_thread` small work items per iteration while
// the main thread drains until all have run. Items/s is posts per second.
void BM_SyncContextPostDrainFourThreads(benchmark::State& state) {
  constexpr int kThreads = 4;
  const int per_thread = static_cast<int>(state.range(0));
  engine::SyncContext ctx;
  std::atomic<int> generation{0};
  std::atomic<bool> quit{false};
  int ran = 0;  // main thread only: posted work runs there

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      int seen = 0;
      while (true) {
        int g;
        while ((g = generation.load(std::memory_order_acquire)) == seen) std::this_thread::yield();
        seen = g;
        if (quit.load(std::memory_order_acquire)) return;
        for (int i = 0; i < per_thread; ++i) ctx.Post([&ran] { ++ran; });
      }
    });
  }

  const int total = kThreads * per_thread;
  uint64_t drains = 0;
  for (auto _ : state) {
    ran = 0;
    generation.fetch_add(1, std::memory_order_release);
    while (ran < total) {
      if (ctx.Drain() == 0) std::this_thread::yield();  // an idle frame gives the posters the lock
      ++drains;
    }
  }
  quit.store(true, std::memory_order_release);
  generation.fetch_add(1, std::memory_order_release);
  for (auto& w : workers) w.join();

  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * total);
  state.counters["drains_per_iter"] =
      benchmark::Counter(static_cast<double>(drains) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SyncContextPostDrainFourThreads)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Main-thread posts joining one drain: the frame's own path, with heap
// allocations per post (small captures fit the callable's inline buffer).
void BM_SyncContextMainThreadPostDrain(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  engine::SyncContext ctx;
  int ran = 0;
  for (int i = 0; i < batch; ++i) ctx.Post([&ran] { ++ran; });  // warm the queue's blocks
  ctx.Drain();
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    for (int i = 0; i < batch; ++i) ctx.Post([&ran] { ++ran; });
    ctx.Drain();
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
  state.counters["allocs_per_post"] = benchmark::Counter(
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * batch));
}
BENCHMARK(BM_SyncContextMainThreadPostDrain)->Arg(1000);

}  // namespace
