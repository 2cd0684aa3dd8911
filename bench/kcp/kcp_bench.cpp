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
// FlushInFlight, CheckInFlight: 1,000 small segments in flight, beside the
// same walks over a compact copy (see below).
//
// IdleUpdate: Update called again before the next flush is due, as an update
// thread polling faster than the interval does: the cost of doing nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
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

// ---- 1,000 small segments in flight ----
//
// FlushInFlight and CheckInFlight: 1,000 messages of 16 bytes sent once and
// not yet acknowledged, nothing due: the cost of a Flush (acks, probes, the
// walk over what is in flight) and of a Check (the walk for the next resend
// time), as an update thread pays them every interval. The /compact rows do
// the same walks over a compact copy of the in-flight list (each segment one
// block of record and data, in sending order, as the reference core keeps
// them), so the ratio shows what the records' layout costs.

namespace inflight {

constexpr int kSegments = 1000;
constexpr std::size_t kPayload = 16;

class Discard final : public kcp::IKcpCallback {
 public:
  kcp::BufferOwner RentBuffer(int length) override { return pool.Rent(static_cast<std::size_t>(length)); }
  void Output(kcp::BufferOwner, int) override {}
  kcp::sim::BufferPool pool;
};

struct Ours {
  Ours() : k(10, out) {
    k.NoDelay(0, 10, 0, 1);
    k.SetWindowSize(1024, 1024);
    std::uint8_t wins[kcp::kOverhead] = {};
    kcp::SegmentHeader h;
    h.conv = 10;
    h.cmd = kcp::kCmdWins;
    h.wnd = 1024;
    kcp::EncodeHeader(h, wins);
    k.Input({wins, sizeof wins});
    std::uint8_t message[kPayload] = {};
    for (int i = 0; i < kSegments; ++i) k.Send({message, sizeof message});
    k.Update(1000);  // all of them go out once, the next resend far away
  }
  Discard out;
  Kcp k;
};

// The compact copy: the same fields the walks read, one malloc'd block per segment.
struct CSeg {
  CSeg* prev;
  CSeg* next;
  std::uint32_t conv, cmd, frg, wnd, ts, sn, una, len, resendts, rto, fastack, xmit;
  std::uint8_t data[1];
};

struct Compact {
  Compact() {
    head.prev = head.next = &head;
    for (int i = 0; i < kSegments; ++i) {
      auto* s = static_cast<CSeg*>(std::malloc(sizeof(CSeg) + kPayload));
      std::memset(s, 0, sizeof(CSeg));
      s->sn = static_cast<std::uint32_t>(i);
      s->len = kPayload;
      s->xmit = 1;
      s->rto = 200;
      s->ts = 1000;
      s->resendts = 1000 + 200 + 25;
      s->prev = head.prev;
      s->next = &head;
      head.prev->next = s;
      head.prev = s;
    }
  }
  ~Compact() {
    for (CSeg* s = head.next; s != &head;) std::free(std::exchange(s, s->next));
  }
  // The walk of a flush that finds nothing due.
  int Flush(std::uint32_t current) {
    const std::uint32_t resent = 0xffffffffu;
    int sent = 0;
    for (CSeg* s = head.next; s != &head; s = s->next) {
      bool needsend = false;
      if (s->xmit == 0) {
        needsend = true;
      } else if (kcp::TimeDiff(current, s->resendts) >= 0) {
        needsend = true;
      } else if (s->fastack >= resent) {
        needsend = true;
      }
      if (needsend) ++sent;
    }
    return sent;
  }
  std::uint32_t Check(std::uint32_t current) {
    std::int32_t tm_packet = 0x7fffffff;
    for (CSeg* s = head.next; s != &head; s = s->next) {
      std::int32_t diff = kcp::TimeDiff(s->resendts, current);
      if (diff <= 0) return current;
      tm_packet = std::min(tm_packet, diff);
    }
    return current + static_cast<std::uint32_t>(std::min<std::int32_t>(tm_packet, 10));
  }
  CSeg head{};
};

}  // namespace inflight

void BM_FlushInFlight_ours(benchmark::State& state) {
  inflight::Ours o;
  if (o.k.Stats().snd_buf != inflight::kSegments) {
    state.SkipWithError("not all in flight");
    return;
  }
  for (auto _ : state) o.k.Flush();
  state.counters["in_flight"] = static_cast<double>(o.k.Stats().snd_buf);
}
BENCHMARK(BM_FlushInFlight_ours);

void BM_FlushInFlight_compact(benchmark::State& state) {
  inflight::Compact c;
  for (auto _ : state) benchmark::DoNotOptimize(c.Flush(1001));
}
BENCHMARK(BM_FlushInFlight_compact);

void BM_CheckInFlight_ours(benchmark::State& state) {
  inflight::Ours o;
  for (auto _ : state) benchmark::DoNotOptimize(o.k.Check(1001));
}
BENCHMARK(BM_CheckInFlight_ours);

void BM_CheckInFlight_compact(benchmark::State& state) {
  inflight::Compact c;
  for (auto _ : state) benchmark::DoNotOptimize(c.Check(1001));
}
BENCHMARK(BM_CheckInFlight_compact);
