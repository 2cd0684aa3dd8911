// Encode and decode of game-server messages at 64 B, 1 KiB and 60 KiB, beside
// memcpy of the same bytes (and a copy into a new array, the least an owning
// decode can do). Reports ns per message, MB/s and allocations per message.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "net/protocol/frame.h"
#include "net/protocol/message_factory.h"
#include "net/protocol/messages.h"

using namespace NetEngine;
using namespace NetEngine::session;

namespace {

// A request of exactly size bytes: header, op-code length, "op", message.
Request MakeRequest(std::size_t size) {
  Request request;
  request.userId = 1234;
  request.msgIdx = 77;
  request.opCode("op");
  request.message = Bytes(size - 12);
  for (std::size_t i = 0; i < request.message->size(); ++i) (*request.message)[i] = static_cast<std::uint8_t>(i);
  return request;
}

// Allocations per call of op, counted over a fixed pass outside the timed loop
// (the loop itself would also count the harness's own few allocations).
template <class Op>
double AllocationsPerOp(Op&& op) {
  constexpr int kCalls = 1000;
  bench::AllocationScope allocs;
  for (int i = 0; i < kCalls; ++i) op();
  return static_cast<double>(allocs.Count()) / kCalls;
}

template <class Op>
void Run(benchmark::State& state, std::size_t size, Op&& op) {
  const double allocs = AllocationsPerOp(op);
  for (auto _ : state) op();
  const auto n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  // Shown as "MB=<value>/s".
  state.counters["MB"] = benchmark::Counter(n * static_cast<double>(size) / 1e6, benchmark::Counter::kIsRate);
  state.counters["allocs/msg"] = allocs;
}

void BM_EncodeRequest(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Request request = MakeRequest(size);
  Bytes buffer(size);
  Run(state, size, [&] {
    benchmark::DoNotOptimize(request.SerializeTo(buffer));
    benchmark::ClobberMemory();
  });
}

void BM_EncodeFrame(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Request request = MakeRequest(size - kFramePrefixLength);
  Bytes block(size);
  Run(state, size, [&] {
    benchmark::DoNotOptimize(WriteFrame(request, block));
    benchmark::ClobberMemory();
  });
}

void BM_DecodeRequest(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Request request = MakeRequest(size);
  Bytes wire(size);
  request.SerializeTo(wire);
  Run(state, size, [&] {
    std::shared_ptr<TMessage> message = MessageFactory::fromMemory(wire);
    benchmark::DoNotOptimize(message.get());
  });
}

void BM_Memcpy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bytes from(size, 0x5A), to(size);
  Run(state, size, [&] {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  });
}

void BM_CopyToNewArray(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bytes from(size, 0x5A);
  Run(state, size, [&] {
    Bytes copy(from.begin(), from.end());
    benchmark::DoNotOptimize(copy.data());
  });
}

#define SIZES ->Arg(64)->Arg(1024)->Arg(60 * 1024)
BENCHMARK(BM_EncodeRequest) SIZES;
BENCHMARK(BM_EncodeFrame) SIZES;
BENCHMARK(BM_DecodeRequest) SIZES;
BENCHMARK(BM_Memcpy) SIZES;
BENCHMARK(BM_CopyToNewArray) SIZES;

}  // namespace
