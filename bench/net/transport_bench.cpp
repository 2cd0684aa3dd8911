// Round trips of a 64-byte message over loopback through the two transports,
// against the development server's echo: TCP (TcpConnection) beside reliable
// UDP (TKcpClient) with the default KCP settings and with the core's fast
// settings, at 0 % and 10 % datagram loss (the server drops each datagram,
// either way, with that chance; TCP runs without loss: the kernel owns its
// retransmission). Reports round trips per second, p50 and p99 latency in
// microseconds and allocations per round trip (client and in-process server
// together). A second set counts the update thread's wake-ups per second of an
// idle reliable-UDP connection.
//
// The benchmark thread plays the main thread: it owns a synchronization
// context and drains it while it waits, as a frame would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/async/timer.h"
#include "net/connection/tcp_connection.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/tkcp_client.h"
#include "platform/engine/threading/sync_context.h"
#include "tools/devserver/kcp_listener.h"
#include "tools/devserver/tcp_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the TKCP module quiet: only errors would be written.
class QuietLogger : public TKCP::ILogger {
 public:
  bool isLogEnable() const override { return false; }
  void LogFormat(std::string_view, std::span<const engine::Value>) override {}
  void Log(std::string_view) override {}
  void ErrorFormat(std::string_view, std::span<const engine::Value>) override {}
};

struct MainThread {
  MainThread() {
    engine::SyncContext::SetCurrent(&context);
    TKCP::LoggerUtil::setDefaultLogger(std::make_shared<QuietLogger>());
  }
  ~MainThread() { engine::SyncContext::SetCurrent(nullptr); }
  template <class T>
  bool Wait(const VK::Async::Task<T>& task, int limit_ms = 10000) {
    auto until = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!task.IsCompleted()) {
      context.Drain();
      if (Clock::now() > until) return false;
    }
    context.Drain();
    return true;
  }
  engine::SyncContext context;
};

void Report(benchmark::State& state, std::vector<double>& us, std::uint64_t allocs) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  double total = 0;
  for (double v : us) total += v;
  state.counters["rt_per_s"] = static_cast<double>(us.size()) / (total / 1e6);
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["allocs_per_rt"] = static_cast<double>(allocs) / static_cast<double>(us.size());
}

void BM_TcpRoundTrip(benchmark::State& state) {
  MainThread main;
  DevServer::TcpListener server;
  int port = server.Start();
  NetEngine::TcpConnection c;
  if (!main.Wait(c.ConnectAsync("127.0.0.1", port))) {
    state.SkipWithError("connect failed");
    return;
  }
  std::vector<std::uint8_t> message(64, 7);
  auto once = [&] {
    auto send = c.SendAsync(std::span<const std::uint8_t>(message));
    auto read = c.ReadAsync(64);
    main.Wait(read);
    kcp::BufferOwner got(read.Result());
  };
  for (int i = 0; i < 200; ++i) once();  // warm the pools
  std::vector<double> us;
  bench::AllocationScope allocs;
  for (auto _ : state) {
    auto t0 = Clock::now();
    once();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Report(state, us, allocs.Count());
  main.Wait(c.CloseAsync());
}

// A development server and one connected reliable-UDP client.
struct KcpSetup {
  KcpSetup(MainThread& main, bool fast, double loss) : server(Options(fast, loss)) {
    int port = server.Start();
    options.timer = &timer;
    if (fast) options.tuning = TKCP::KcpTuning::Fast();
    client = std::make_unique<TKCP::TKcpClient>(options);
    connected = main.Wait(client->ConnectAsync("127.0.0.1", port), 20000);
  }
  static DevServer::KcpListenerOptions Options(bool fast, double loss) {
    DevServer::KcpListenerOptions o;
    o.fast = fast;
    o.faults.drop = loss;
    o.faults.seed = 7;
    return o;
  }
  DevServer::KcpListener server;
  VK::Async::ManualTimer timer;
  TKCP::TkcpOptions options;
  std::unique_ptr<TKCP::TKcpClient> client;
  bool connected = false;
};

// range(0): loss in percent; range(1): 1 for the fast KCP settings.
void BM_KcpRoundTrip(benchmark::State& state) {
  MainThread main;
  KcpSetup setup(main, state.range(1) != 0, static_cast<double>(state.range(0)) / 100.0);
  if (!setup.connected) {
    state.SkipWithError("connect failed");
    return;
  }
  TKCP::TKcpClient& c = *setup.client;
  std::vector<std::uint8_t> message(64, 7);
  bool ok = true;
  auto once = [&] {
    c.Send(std::span<const std::uint8_t>(message));
    auto read = c.ReadAsync();
    ok = main.Wait(read) && ok;
    TKCP::Packet p = read.Result();
    p.Adopt();
  };
  for (int i = 0; i < 50; ++i) once();
  std::vector<double> us;
  bench::AllocationScope allocs;
  for (auto _ : state) {
    auto t0 = Clock::now();
    once();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Report(state, us, allocs.Count());
  if (!ok) state.SkipWithError("a round trip timed out");
  main.Wait(c.DisconnectAsync());
}

// Wake-ups per second of the update thread of one idle, connected client.
void BM_KcpIdleWakeups(benchmark::State& state) {
  MainThread main;
  KcpSetup setup(main, state.range(0) != 0, 0);
  TKCP::TKcpClient& c = *setup.client;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // acks settle
  double per_s = 0;
  for (auto _ : state) {
    auto before = c.kcpClient().UpdateWakeups();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    per_s = static_cast<double>(c.kcpClient().UpdateWakeups() - before) / s;
  }
  state.counters["wakeups_per_s"] = per_s;
  main.Wait(c.DisconnectAsync());
}

}  // namespace

BENCHMARK(BM_TcpRoundTrip)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KcpRoundTrip)
    ->ArgNames({"loss_pct", "fast"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KcpRoundTrip)
    ->ArgNames({"loss_pct", "fast"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KcpIdleWakeups)->ArgName("fast")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
