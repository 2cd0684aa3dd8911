// Cached reflective calls: a bound invoker called with 0, 1 and 4 boxed
// arguments, beside the same calls through a plain std::function; and the
// first (uncached) lookup that builds an invoker from a method name.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "bench/support/alloc_counter.h"
#include "core/reflection/cached_call_factory.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"

namespace {

// The target of both the reflective and the plain calls. Its methods take 0, 1 and 4 arguments and
// change the same field, so each call has an effect to carry out.
class Counter : public engine::Behaviour {
 public:
  void Bump() { ++count; }
  void Add(int v) { count += v; }
  // Returns the running total, not just the sum of the arguments: with count at 5, the arguments 1
  // to 4 return 15.
  int Sum(int a, int b, int c, int d) { return count += a + b + c + d; }
  int count = 0;
};

const engine::TypeInfo& RegisterCounter() {
  // The static runs the registration once, on the first call; later calls return the same
  // reference.
  static const engine::TypeInfo& t = engine::TypeBuilder<Counter>("Bench.Counter")
                                         .Base<engine::Behaviour>()
                                         .Method("Bump", &Counter::Bump)
                                         .Method("Add", &Counter::Add)
                                         .Method("Sum", &Counter::Sum)
                                         .Done();
  return t;
}

struct World {
  engine::Engine engine;
  Counter* counter;
  // The engine member is declared first and so exists before this body runs. The type is
  // registered before the component is added and before a method is looked up by name.
  World() {
    RegisterCounter();
    counter = engine::SceneObject::Create("Counter")->AddComponent<Counter>();
  }
};

World& TheWorld() {
  // Built on first use and shared by the benchmarks here, so count carries over from one to the
  // next. It is not deleted and lives until the process exits.
  static World* w = new World();
  return *w;
}

// Call this after the timing loop, when the iteration count is final; the allocations passed in
// are the total over the whole loop.
void Report(benchmark::State& state, uint64_t allocations) {
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

std::shared_ptr<VK::Reflection::BaseCachedCall> Make(const char* name, int arity) {
  // Repeats the Int32 type once per parameter, so arity 4 matches Sum(int, int, int, int) and
  // arity 0 gives an empty list.
  std::vector<const engine::TypeInfo*> types(static_cast<size_t>(arity), &engine::TypeRegistry::Int32());
  return VK::Reflection::CachedCallFactory::Create(TheWorld().counter, name, types);
}

void BM_CachedCall0(benchmark::State& state) {
  // Bound before the allocation scope opens, so the lookup is neither timed nor counted.
  auto call = Make("Bump", 0);
  bench::AllocationScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(call->Invoke({}));
  Report(state, scope.Count());
}
BENCHMARK(BM_CachedCall0);

void BM_CachedCall1(benchmark::State& state) {
  auto call = Make("Add", 1);
  // The argument is boxed once, ahead of the loop, so the figures leave out the cost of boxing it.
  const engine::Value args[] = {engine::Value(1)};
  bench::AllocationScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(call->Invoke(args));
  Report(state, scope.Count());
}
BENCHMARK(BM_CachedCall1);

void BM_CachedFunc4(benchmark::State& state) {
  auto call = Make("Sum", 4);
  const engine::Value args[] = {engine::Value(1), engine::Value(2), engine::Value(3), engine::Value(4)};
  bench::AllocationScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(call->Invoke(args));
  Report(state, scope.Count());
}
BENCHMARK(BM_CachedFunc4);

void BM_StdFunction0(benchmark::State& state) {
  Counter* c = TheWorld().counter;
  std::function<void()> f = [c] { c->Bump(); };
  bench::AllocationScope scope;
  for (auto _ : state) {
    f();
    // Bump returns nothing to hold on to, so this makes the compiler treat the write to count as
    // observed.
    benchmark::ClobberMemory();
  }
  Report(state, scope.Count());
}
BENCHMARK(BM_StdFunction0);

void BM_StdFunction1(benchmark::State& state) {
  Counter* c = TheWorld().counter;
  std::function<void(int)> f = [c](int v) { c->Add(v); };
  int v = 1;
  bench::AllocationScope scope;
  for (auto _ : state) {
    // Hides the value from the optimiser, which could otherwise fold the constant 1 into the call.
    benchmark::DoNotOptimize(v);
    f(v);
    benchmark::ClobberMemory();
  }
  Report(state, scope.Count());
}
BENCHMARK(BM_StdFunction1);

void BM_StdFunction4(benchmark::State& state) {
  Counter* c = TheWorld().counter;
  std::function<int(int, int, int, int)> f = [c](int a, int b, int cc, int d) { return c->Sum(a, b, cc, d); };
  int a = 1, b = 2, cc = 3, d = 4;
  bench::AllocationScope scope;
  for (auto _ : state) {
    // Hiding one argument is enough to keep a + b + cc + d from being folded to 10.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(f(a, b, cc, d));
  }
  Report(state, scope.Count());
}
BENCHMARK(BM_StdFunction4);

// What a callback record pays once: the lookup by name and exact types, and the binding.
void BM_FirstLookup(benchmark::State& state) {
  Counter* c = TheWorld().counter;
  // Built once outside the loop, unlike the vector in Make, so the list of types adds no
  // allocation to the figure.
  const engine::TypeInfo* types[] = {&engine::TypeRegistry::Int32()};
  bench::AllocationScope scope;
  // Each iteration calls Create again and drops the result, so releasing the invoker is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(VK::Reflection::CachedCallFactory::Create(c, "Add", types));
  Report(state, scope.Count());
}
BENCHMARK(BM_FirstLookup);

}  // namespace
