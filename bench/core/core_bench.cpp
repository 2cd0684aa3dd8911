// Core services: promise links against the std::function-plus-allocation
// floor, main-thread posts from workers, the update tree, pools and the event bus.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/eventbus/event_bus.h"
#include "core/loops/main_thread_runner.h"
#include "core/pool/list_pool.h"
#include "core/pool/object_pool.h"
#include "core/promise/promise.h"
#include "core/promise/promise_comp.h"
#include "core/update/update_node.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace {

using engine::Value;
using Tarn::Task::Promise;
using Tarn::Task::PromiseComp;

// An engine on scratch folders for the benchmarks that need scene objects.
struct BenchEngine {
  BenchEngine() {
    auto root = std::filesystem::temp_directory_path() / "tarn_core_bench";
    // An existing folder is not an error here, so repeated runs can share it. The four paths below
    // are only named, not created.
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

// ---- promise links ----

constexpr int kLinks = 1000;

// One iteration builds a chain of kLinks links, settles its root, pumps the queue and drops the
// handles, so the time per link covers building, settling and releasing.
void BM_PromiseChainLink(benchmark::State& state) {
  BenchEngine eng;
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    Promise::PromiseResolver resolver;
    // The callback copies the resolver out to this frame, so the root can be settled after the
    // whole chain hangs from it. This relies on the callback having run before Resolve is called
    // below.
    auto root = Promise::Create([&resolver](Promise::PromiseResolver r) { resolver = r; });
    Promise::Ptr tail = root;
    for (int i = 0; i < kLinks; ++i) tail = tail->Then([](Value v) { return v; });
    resolver.Resolve(1);
    // Pumped by hand, because no engine frame runs inside this loop.
    PromiseComp::UpdateAndCleanQueue();
    benchmark::DoNotOptimize(tail->state());
    // The handles are dropped before the count is read, so that releasing the chain falls inside
    // the iteration and nothing of it is held over into the next.
    root.reset();
    tail.reset();
    resolver = {};
    allocations += scope.Count();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
  // The rate flag divides by the elapsed seconds and the invert flag flips the result into seconds
  // per link. For example, 500 iterations of 1,000 links in 0.1 s give 200 ns.
  state.counters["ns_per_link"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLinks,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_link"] = static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kLinks);
}
BENCHMARK(BM_PromiseChainLink)->Unit(benchmark::kMicrosecond);

// The floor: one std::function call plus one heap allocation per link.
void BM_FunctionCallPlusAllocationFloor(benchmark::State& state) {
  std::function<Value(Value)> f = [](Value v) { return v; };
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    for (int i = 0; i < kLinks; ++i) {
      auto* cell = new Value(i);
      // Letting the pointer escape keeps the compiler from removing the new and delete pair, which
      // is half of what this floor measures.
      benchmark::DoNotOptimize(cell);
      Value out = f(*cell);
      benchmark::DoNotOptimize(out);
      delete cell;
    }
    allocations += scope.Count();
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
  state.counters["ns_per_link"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLinks,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_link"] = static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kLinks);
}
BENCHMARK(BM_FunctionCallPlusAllocationFloor)->Unit(benchmark::kMicrosecond);

// ---- MainThreadRunner.Run from 4 threads while the main thread drains ----

void BM_MainThreadRunnerRunFromFourThreads(benchmark::State& state) {
  BenchEngine eng;
  MainThreadRunner::CheckInstance();
  // Fetched before the workers start; this thread then calls Update itself instead of ticking the
  // engine.
  MainThreadRunner* runner = MainThreadRunner::Instance();
  constexpr int kThreads = 4;
  constexpr int kPostsPerThread = 50000;
  double longest_wait_us = 0;
  double total_posts = 0;
  double total_seconds = 0;
  std::vector<double> all_waits;
  for (auto _ : state) {
    // The posted callables hold a reference to this counter. The drain loop runs until 4 * 50,000
    // = 200,000 of them have executed, so none is left to touch it once the iteration ends.
    std::atomic<int64_t> executed{0};
    std::atomic<bool> go{false};
    // Sized up front, with one row per worker, so the workers need no lock and no allocation to
    // record a wait. The rows are read only after the joins.
    std::vector<std::vector<double>> waits(kThreads, std::vector<double>(kPostsPerThread));
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        // The workers spin here so that they start posting together and thread start-up stays out
        // of the measured span.
        while (!go.load(std::memory_order_acquire)) {
        }
        for (int i = 0; i < kPostsPerThread; ++i) {
          auto start = std::chrono::steady_clock::now();
          MainThreadRunner::Run([&executed] { executed.fetch_add(1, std::memory_order_relaxed); });
          // This is the time the poster spent inside Run, not the delay until its callable
          // executed.
          waits[t][i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
      });
    }
    auto begin = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    while (executed.load(std::memory_order_relaxed) < int64_t{kThreads} * kPostsPerThread) runner->Update();
    // Taken before the joins, so posts_per_second covers posting and draining but not thread
    // start-up, joining or copying the samples.
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (auto& w : workers) w.join();
    total_posts += kThreads * kPostsPerThread;
    total_seconds += seconds;
    for (auto& w : waits) all_waits.insert(all_waits.end(), w.begin(), w.end());
  }
  // Five iterations give 1,000,000 samples. Once sorted, the median is at index 500,000, the
  // 99.9th percentile at 999,000 and the longest wait at the end.
  std::sort(all_waits.begin(), all_waits.end());
  longest_wait_us = all_waits.back();
  state.counters["posts_per_second"] = total_posts / total_seconds;
  state.counters["longest_post_wait_us"] = longest_wait_us;
  // The longest wait includes the poster being descheduled; the tail shows the lock's share.
  state.counters["p999_post_wait_us"] = all_waits[all_waits.size() * 999 / 1000];
  state.counters["median_post_wait_us"] = all_waits[all_waits.size() / 2];
}
// Wall time is used because much of the work happens on other threads. The fixed iteration count
// also bounds the sample memory, at 200,000 doubles per iteration.
BENCHMARK(BM_MainThreadRunnerRunFromFourThreads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ---- the update tree ----

void BM_UpdateTree10000Nodes(benchmark::State& state) {
  BenchEngine eng;
  using CoreUtilities::UpdateNode;
  constexpr int kRoots = 100;
  constexpr int kChildrenPerRoot = 99;  // 100 roots + 9,900 children = 10,000 nodes
  int64_t counter = 0;
  for (int r = 0; r < kRoots; ++r) {
    auto* root = engine::SceneObject::Create("root");
    auto* node = root->AddComponent<UpdateNode>();
    node->AddUpdate(UpdateNode::UpdateAction::Keyed(node, 0, [&counter] { ++counter; }));
    engine::SceneObject* parent = root;
    for (int c = 0; c < kChildrenPerRoot; ++c) {
      // Chains of ten under each root, to have depth as well as breadth.
      auto* child = engine::SceneObject::Create("child", c % 10 == 0 ? root : parent);
      auto* n = child->AddComponent<UpdateNode>();
      n->AddUpdate(UpdateNode::UpdateAction::Keyed(n, 0, [&counter] { ++counter; }));
      // The next child hangs under this one unless its index is a multiple of ten, which starts
      // again at the root. The 99 children thus form nine chains of ten and one of nine.
      parent = child;
    }
  }
  UpdateNode::CallAllUpdateNodes();  // places the nodes
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    UpdateNode::CallAllUpdateNodes();
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(counter);
  // The literal 10000 must equal kRoots * (1 + kChildrenPerRoot), here 100 * 100; change it
  // together with those constants.
  state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateTree10000Nodes)->Unit(benchmark::kMicrosecond);

// ---- pools ----

struct Item {
  int value = 0;
};

void BM_ObjectPoolRequestRelease(benchmark::State& state) {
  VK::CommonUtils::ObjectPool<Item*> pool;
  // The pool is given raw pointers into this vector, which is never resized, so the addresses stay
  // valid while the loop runs.
  std::vector<Item> items(64);
  // Stocks 64 pointers. The loop borrows two at a time and returns both, so the stock does not run
  // down.
  for (auto& item : items) pool.Release(&item);
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    Item* a = pool.Request();
    Item* b = pool.Request();
    pool.Release(a);
    pool.Release(b);
    allocations += scope.Count();
  }
  // An operation is one request with its release, and an iteration does two, hence the 2.0 in the
  // divisor below.
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["allocs_per_op"] = static_cast<double>(allocations) / (2.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ObjectPoolRequestRelease);

void BM_ListPoolRequestRelease(benchmark::State& state) {
  using VK::CommonUtils::ListPool;
  ListPool<int>::Release(ListPool<int>::Request());  // warm
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    auto list = ListPool<int>::Request();
    // Makes the list need storage, so a list that came back from the pool without its old capacity
    // would show up as an allocation.
    list->push_back(1);
    ListPool<int>::Release(list);
    allocations += scope.Count();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_op"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListPoolRequestRelease);

// ---- event bus ----

void BM_EventBusPost(benchmark::State& state) {
  VK::EventBus::EventBus<> bus;
  int64_t sum = 0;
  // Only the address is used: together with the index it gives each handler its own key.
  static int anchor;
  for (int i = 0; i < state.range(0); ++i) {
    bus.On<int>(engine::Delegate<void(int)>::Keyed(&anchor, static_cast<uint64_t>(i), [&sum](int v) { sum += v; }));
  }
  // Posting 0 runs the handlers without changing the sum.
  bus.Post<int>(0);  // warm the pooled snapshot
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    benchmark::DoNotOptimize(bus.Post<int>(1));
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_post"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
// With no handlers the benchmark shows the bare cost of a post; 1 and 10 show what the handlers
// add.
BENCHMARK(BM_EventBusPost)->Arg(0)->Arg(1)->Arg(10);

void BM_KeyedEventBusPost(benchmark::State& state) {
  enum class Key { A };
  VK::EventBus::EventBus<Key> bus;
  int64_t sum = 0;
  static int anchor;
  for (int i = 0; i < state.range(0); ++i) {
    // The handlers all sit under the one key that is posted, so the count in the argument is the
    // number reached, as in the unkeyed benchmark.
    bus.On<int>(Key::A, engine::Delegate<void(int)>::Keyed(&anchor, static_cast<uint64_t>(i), [&sum](int v) { sum += v; }));
  }
  // The same untimed first post as in the unkeyed benchmark, so that both start warm.
  bus.Post<int>(Key::A, 0);
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    benchmark::DoNotOptimize(bus.Post<int>(Key::A, 1));
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_post"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeyedEventBusPost)->Arg(0)->Arg(1)->Arg(10);

}  // namespace
