// The protocol core on the simulated link.
//
// EchoRtt: one-way delay 30 to 62 ms, one 8-byte echo every 20 ms, 1,000
// echoes; average and largest round trip in simulated ms, for the system's own
// settings and three common tunings. Two links: 10 % loss each way with
// datagrams overtaking each other, and 5 % each way (10 % per round trip)
// delivered in order. Runs on the simulated clock: a few ms of CPU per run.
//
// Bulk: a lossless link without delay; payload MB/s of CPU time, CPU time per
// data segment and heap allocations per data segment once the pools are warm.
//
// IdleUpdate: Update called again before the next flush is due, as an update
// thread polling faster than the interval does: the cost of doing nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/kcp/kcp.h"
#include "platform/kcp/testing/sim_link.h"

namespace {

using kcp::Kcp;
using kcp::Received;
using kcp::sim::LinkConfig;
using kcp::sim::PairConfig;
using kcp::sim::SimPair;

struct Mode {
  bool system;  // the client's own set-up: conv 10, MTU 512, every other setting left alone
  int nodelay, interval, resend, nc, minrto;
};
constexpr Mode kSystem{true, 0, 100, 0, 0, 0};
constexpr Mode kDefault{false, 0, 10, 0, 0, 0};
constexpr Mode kNormal{false, 0, 10, 0, 1, 0};
constexpr Mode kFast{false, 2, 10, 2, 1, 10};

void Configure(Kcp& k, const Mode& m) {
  if (m.system) {
    k.SetMtu(512);
    return;
  }
  k.NoDelay(m.nodelay, m.interval, m.resend, m.nc);
  if (m.minrto) k.SetMinRto(m.minrto);
}

void BM_EchoRtt(benchmark::State& state, Mode mode) {
  constexpr int kEchoes = 1000;
  double avg = 0, worst = 0, sim_seconds = 0, datagrams = 0, bytes = 0;
  for (auto _ : state) {
    PairConfig cfg;
    cfg.a_to_b = cfg.b_to_a = LinkConfig{state.range(0) / 1000.0, 0, 30, 62, state.range(1) != 0};
    cfg.seed = 2024;
    SimPair p(cfg);
    Configure(p.a(), mode);
    Configure(p.b(), mode);

    const std::uint32_t start = p.now();
    std::uint32_t next_send = start;
    int sent = 0, got = 0;
    std::uint64_t sum = 0, max = 0;
    std::uint8_t msg[8];
    while (got < kEchoes) {
      if (sent < kEchoes && kcp::TimeDiff(p.now(), next_send) >= 0) {
        std::uint32_t index = static_cast<std::uint32_t>(sent++), at = p.now();
        std::memcpy(msg, &index, 4);
        std::memcpy(msg + 4, &at, 4);
        p.a().Send(msg);
        next_send += 20;
      }
      p.Step();
      for (Received r = p.b().TryRecv(); r.length >= 0; r = p.b().TryRecv())
        p.b().Send({r.buffer.data(), static_cast<std::size_t>(r.length)});
      for (Received r = p.a().TryRecv(); r.length >= 0; r = p.a().TryRecv()) {
        std::uint32_t at;
        std::memcpy(&at, r.buffer.data() + 4, 4);
        std::uint64_t rtt = p.now() - at;
        sum += rtt;
        max = std::max(max, rtt);
        ++got;
      }
    }
    avg = static_cast<double>(sum) / kEchoes;
    worst = static_cast<double>(max);
    sim_seconds = (p.now() - start) / 1000.0;
    const auto ab = p.a_to_b().Counters(), ba = p.b_to_a().Counters();
    datagrams = static_cast<double>(ab.sent + ba.sent);
    bytes = static_cast<double>(ab.bytes + ba.bytes);
  }
  state.counters["avg_rtt_ms"] = avg;
  state.counters["max_rtt_ms"] = worst;
  state.counters["sim_s"] = sim_seconds;
  // What both ends put on the link, resends and acknowledgements included.
  state.counters["datagrams"] = datagrams;
  state.counters["link_bytes"] = bytes;
}
BENCHMARK_CAPTURE(BM_EchoRtt, system, kSystem)->ArgNames({"loss_permille", "in_order"})->Args({100, 0})->Args({50, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EchoRtt, default, kDefault)->ArgNames({"loss_permille", "in_order"})->Args({100, 0})->Args({50, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EchoRtt, normal, kNormal)->ArgNames({"loss_permille", "in_order"})->Args({100, 0})->Args({50, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EchoRtt, fast, kFast)->ArgNames({"loss_permille", "in_order"})->Args({100, 0})->Args({50, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// One round: a fills its window, both ends flush, b reads everything.
void BM_Bulk(benchmark::State& state) {
  const std::size_t message = static_cast<std::size_t>(state.range(0));
  SimPair p;
  for (Kcp* k : {&p.a(), &p.b()}) k->NoDelay(1, 10, 2, 1);
  std::vector<std::uint8_t> payload(message, 0xab);
  const std::uint32_t mss = p.a().Stats().mss;
  const int per_message = static_cast<int>((message + mss - 1) / mss);

  std::uint64_t segments = 0, bytes = 0;
  auto round = [&] {
    p.clock().Advance(1);
    while (p.a().WaitSnd() + per_message <= 128) p.a().Send(payload);
    p.a().Update(p.now());
    p.a().Flush();
    p.a_to_b().Deliver(p.now(), [&](std::span<const std::uint8_t> d) { p.b().Input(d); });
    p.b().Update(p.now());
    p.b().Flush();
    p.b_to_a().Deliver(p.now(), [&](std::span<const std::uint8_t> d) { p.a().Input(d); });
    for (Received r = p.b().TryRecv(); r.length >= 0; r = p.b().TryRecv()) {
      bytes += static_cast<std::uint64_t>(r.length);
      segments += static_cast<std::uint64_t>(per_message);
    }
  };
  for (int i = 0; i < 50; ++i) round();  // warm the pools
  segments = bytes = 0;

  bench::AllocationScope allocations;
  for (auto _ : state) round();
  const std::uint64_t allocs = allocations.Count();

  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["ns_per_segment"] =
      benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_segment"] = segments ? static_cast<double>(allocs) / static_cast<double>(segments) : 0;
}
BENCHMARK(BM_Bulk)->Arg(1376)->Arg(8192)->Arg(64);

void BM_IdleUpdate(benchmark::State& state) {
  SimPair p;
  Kcp& k = p.a();
  k.Update(1000);  // the next flush is due at 1000 + interval
  std::uint32_t now = 1000;
  for (auto _ : state) {
    k.Update(now);
    now ^= 1;  // stays before the next flush
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IdleUpdate);

}  // namespace
