// Tasks: one await of a completion source settled on the same thread, and one
// settled on a worker thread with the continuation posted back to the main
// thread's context. Reports awaits per second and allocations per await once
// the frame pool is warm (goal: none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "bench/support/alloc_counter.h"
#include "core/async/task.h"
#include "platform/engine/threading/sync_context.h"

namespace {

using VK::Async::Task;
using VK::Async::TaskCompletionSource;

Task<int> AddOne(Task<int> source) {
  int v = co_await source;
  co_return v + 1;
}

void BM_TaskAwaitSameThread(benchmark::State& state) {
  auto once = [] {
    TaskCompletionSource<int> source;
    Task<int> task = AddOne(source.Task());
    source.TrySetResult(1);
    benchmark::DoNotOptimize(task.Result());
  };
  for (int i = 0; i < 1000; ++i) once();  // warm the pool
  bench::AllocationScope allocs;
  for (auto _ : state) once();
  state.counters["allocs_per_await"] =
      static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TaskAwaitSameThread);

// The benchmark thread is the main thread; a worker settles each source, and
// the awaiting frame resumes in the next drain of the main context.
void BM_TaskAwaitFromWorker(benchmark::State& state) {
  engine::SyncContext context;
  engine::SyncContext::SetCurrent(&context);
  std::mutex m;
  std::condition_variable cv;
  TaskCompletionSource<int>* pending = nullptr;
  bool stop = false;
  std::thread worker([&] {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || pending; });
      if (stop) return;
      // A copy shares the outcome, so it stays alive while this thread settles it.
      TaskCompletionSource<int> source = *std::exchange(pending, nullptr);
      lock.unlock();
      source.TrySetResult(1);
      lock.lock();
    }
  });
  auto once = [&] {
    TaskCompletionSource<int> source;
    Task<int> task = AddOne(source.Task());
    {
      std::lock_guard lock(m);
      pending = &source;
    }
    cv.notify_one();
    while (!task.IsCompleted()) context.Drain();
    benchmark::DoNotOptimize(task.Result());
  };
  for (int i = 0; i < 1000; ++i) once();
  bench::AllocationScope allocs;
  for (auto _ : state) once();
  state.counters["allocs_per_await"] =
      static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
  {
    std::lock_guard lock(m);
    stop = true;
  }
  cv.notify_one();
  worker.join();
  engine::SyncContext::SetCurrent(nullptr);
}
BENCHMARK(BM_TaskAwaitFromWorker)->Iterations(20000);

}  // namespace
