// The game client end to end over loopback against the in-process development
// game server, as the scripts use it: SendRequest plus WaitResponseAsync, with
// the engine ticking frames as fast as it can (each tick drains the main
// thread's context and the network runner).
//
//   BM_ClientRoundTrip/0 (TCP), /1 (reliable UDP, the core's fast settings):
//     round trips per second, p50 and p99 in microseconds, allocations per
//     round trip (client and in-process server together), frames ticked back to back.
//   BM_PlainSocketTcp/in_flight, BM_ClientTcp/in_flight: the floor and the
//     client side by side over loopback TCP against the same server: plain
//     blocking sockets on the benchmark thread (each batch's requests written,
//     then their responses read) beside the game client (SendRequest and
//     WaitResponseAsync for each of the batch, frames ticked until all have
//     their callback), with 1 and 64 requests in flight. Round trips per second
//     of each; the client's row reports vs_floor, its rate over the floor's
//     from the same run.
//   BM_ReplyFrames/0, /1: frames paced 2 ms apart; frames_added is the number
//     of frames after the first one that began once the server had written the
//     reply, until the frame whose drain ran the callback (0: the callback ran
//     in the first frame after the reply's arrival).
//   BM_PushBurstTcp: 1,000 pushes written in one TCP write, frames paced 2 ms
//     apart; frames from the write until the 1,000th push listener call, and
//     allocations per push (the burst is encoded once beforehand, so they are
//     the client's, automatic answers included).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/net/quiet_logger.h"
#include "bench/support/alloc_counter.h"
#include "core/async/frame_pool.h"
#include "net/connection/kcp_connection.h"
#include "net/game_client.h"
#include "net/protocol/frame.h"
#include "net/tarn_thread_runner.h"
#include "net/tkcp/logger.h"
#include "platform/engine/engine.h"
#include "platform/engine/time/time.h"
#include "tools/devserver/game_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using ConnectionType = NetEngine::io::ConnectionType;
using Bytes = NetEngine::Bytes;

std::atomic<int> g_frame{0};
std::atomic<int> g_written_frame{0};

struct World {
  explicit World(ConnectionType type) {
    // The reliable-UDP connection installs its logger once, at its first
    // construction: install it first, so the quiet one stays.
    NetEngine::KcpConnection::InstallLogger();
    TKCP::LoggerUtil::setDefaultLogger(std::make_shared<bench::QuietLogger>());
    engine.Start();
    TarnThreadRunner::InitilizeInstance();
    DevServer::GameServerOptions options;
    options.kcpOptions.fast = true;
    options.keepLast = false;
    options.onAnswerWritten = [] { g_written_frame.store(g_frame.load()); };
    server = std::make_unique<DevServer::GameServer>(options);
    server->Start();
    client = GameClient::Create(type);
    if (type == ConnectionType::KCP) client->channel().kcpOptions().tuning = TKCP::KcpTuning::Fast();
    client->Config("127.0.0.1", type == ConnectionType::TCP ? server->TcpPort() : server->UdpPort());
    bool done = false;
    client->Connect([&](bool success, const GameClient::Text&) {
      ok = success;
      done = true;
    });
    Until([&] { return done; });
    if (!ok) return;
    done = false;
    Bytes me{'m', 'e'};
    client->Logon(&me, [&](const Bytes* reply) {
      ok = reply != nullptr;
      done = true;
    });
    Until([&] { return done; });
  }
  ~World() {
    client->ShutDown();
    Until([&] { return !client->channel().receiving(); }, 3000);
    client.reset();
    server->Stop();
  }
  void Frame() {
    if (pace_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(pace_us));
    g_frame.fetch_add(1);
    engine.Tick(1.0f / 60.0f);
  }
  template <class P>
  bool Until(P&& done, int limit_ms = 10000) {
    auto until = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
      if (Clock::now() > until) return false;
      Frame();
    }
    return true;
  }
  // One request and its reply; records the frame that ran the callback.
  bool RoundTrip(const Bytes& data) {
    bool got = false;
    const int index = client->SendRequest(std::nullopt, &data);
    client->WaitResponseAsync(index, [&](const Bytes* payload) {
      got = payload != nullptr;
      reply_frame = g_frame.load();
    });
    return Until([&] { return got; });
  }
  int pace_us = 0;
  int reply_frame = 0;
  engine::Engine engine;
  std::unique_ptr<DevServer::GameServer> server;
  std::shared_ptr<GameClient> client;
  bool ok = false;
};

void BM_ClientRoundTrip(benchmark::State& state) {
  const auto type = static_cast<ConnectionType>(state.range(0));
  World world(type);
  if (!world.ok) {
    state.SkipWithError("connect or log-on failed");
    return;
  }
  Bytes data(64, 7);
  auto once = [&] { return world.RoundTrip(data); };
  for (int i = 0; i < 1000; ++i) once();  // warm the pools (every thread's cache of task blocks)
  std::vector<double> us;
  bench::AllocationScope allocs;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!once()) {
      state.SkipWithError("no reply");
      return;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const auto n = static_cast<double>(us.size());
  std::sort(us.begin(), us.end());
  double total = 0;
  for (double v : us) total += v;
  state.counters["rt_per_s"] = n / (total / 1e6);
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["allocs_per_rt"] = static_cast<double>(allocs.Count()) / n;
}
BENCHMARK(BM_ClientRoundTrip)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The floor's round trips per second by requests in flight, for the client's rows.
std::map<int, double> g_floor_rt;

// Runs `once` (one batch of `inFlight` round trips; false when a reply is missing)
// `warm` times untimed, then once per iteration; returns round trips per second.
template <class Once>
double TimeRoundTrips(benchmark::State& state, int inFlight, int warm, Once once) {
  for (int i = 0; i < warm; ++i) once();
  const auto t0 = Clock::now();
  for (auto _ : state) {
    if (!once()) {
      state.SkipWithError("no reply");
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const double rt = static_cast<double>(state.iterations()) * inFlight / seconds;
  state.counters["rt_per_s"] = rt;
  return rt;
}

void BM_PlainSocketTcp(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  DevServer::GameServerOptions options;
  options.kcp = false;
  options.keepLast = false;
  DevServer::GameServer server(options);
  server.Start();
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(server.TcpPort()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    state.SkipWithError("connect failed");
    ::close(fd);
    return;
  }
  // The batch's request frames, encoded once: 64 bytes of message each, as the client sends.
  NetEngine::session::Request request;
  request.message = Bytes(64, 7);
  Bytes batch;
  for (int i = 0; i < inFlight; ++i) {
    request.msgIdx = i;
    Bytes frame(static_cast<std::size_t>(NetEngine::session::FrameLength(request)));
    NetEngine::session::WriteFrame(request, frame);
    batch.insert(batch.end(), frame.begin(), frame.end());
  }
  std::vector<std::uint8_t> in(64 * 1024);
  auto readExactly = [&](std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = ::recv(fd, in.data() + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  };
  auto once = [&] {
    if (::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(batch.size())) return false;
    for (int i = 0; i < inFlight; ++i) {
      if (!readExactly(4)) return false;
      const std::size_t length = static_cast<std::size_t>(in[0]) << 24 | static_cast<std::size_t>(in[1]) << 16 |
                                 static_cast<std::size_t>(in[2]) << 8 | static_cast<std::size_t>(in[3]);
      if (length > in.size() || !readExactly(length)) return false;
    }
    return true;
  };
  g_floor_rt[inFlight] = TimeRoundTrips(state, inFlight, 200, once);
  ::close(fd);
  server.Stop();
}
BENCHMARK(BM_PlainSocketTcp)->ArgName("in_flight")->Arg(1)->Arg(64)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

void BM_ClientTcp(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  World world(ConnectionType::TCP);
  if (!world.ok) {
    state.SkipWithError("connect or log-on failed");
    return;
  }
  Bytes data(64, 7);
  int done = 0;
  auto once = [&] {
    done = 0;
    for (int i = 0; i < inFlight; ++i) {
      const int index = world.client->SendRequest(std::nullopt, &data);
      world.client->WaitResponseAsync(index, [&](const Bytes* payload) { done += payload != nullptr; });
    }
    return world.Until([&] { return done == inFlight; });
  };
  const double rt = TimeRoundTrips(state, inFlight, 1000, once);  // the warm-up fills the pools
  if (auto floor = g_floor_rt.find(inFlight); floor != g_floor_rt.end() && floor->second > 0) {
    state.counters["vs_floor"] = rt / floor->second;
  }
}
BENCHMARK(BM_ClientTcp)->ArgName("in_flight")->Arg(1)->Arg(64)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

void BM_ReplyFrames(benchmark::State& state) {
  const auto type = static_cast<ConnectionType>(state.range(0));
  World world(type);
  if (!world.ok) {
    state.SkipWithError("connect or log-on failed");
    return;
  }
  world.pace_us = 2000;
  Bytes data(64, 7);
  double added = 0;
  int worst = 0;
  for (auto _ : state) {
    if (!world.RoundTrip(data)) {
      state.SkipWithError("no reply");
      return;
    }
    const int frames = world.reply_frame - g_written_frame.load() - 1;
    added += frames;
    worst = std::max(worst, frames);
  }
  state.counters["frames_added"] = added / static_cast<double>(state.iterations());
  state.counters["frames_added_max"] = worst;
}
BENCHMARK(BM_ReplyFrames)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_PushBurstTcp(benchmark::State& state) {
  constexpr int kPushes = 1000;
  World world(ConnectionType::TCP);
  if (!world.ok) {
    state.SkipWithError("connect or log-on failed");
    return;
  }
  // The burst, encoded once: 1,000 pushes of 16 bytes in one buffer (30 KB).
  Bytes burst;
  NetEngine::session::Request push;
  push.message = Bytes(16, 3);
  for (int i = 0; i < kPushes; ++i) {
    push.msgIdx = i;
    Bytes frame(static_cast<std::size_t>(NetEngine::session::FrameLength(push)));
    NetEngine::session::WriteFrame(push, frame);
    burst.insert(burst.end(), frame.begin(), frame.end());
  }
  world.pace_us = 2000;
  int received = 0;
  world.client->RegServerPushListener([&](const GameClient::Text&, const Bytes*) { ++received; });
  auto once = [&] {
    received = 0;
    const int start = g_frame.load();
    world.server->SendRaw(burst);
    world.Until([&] { return received == kPushes; });
    return g_frame.load() - start;
  };
  for (int i = 0; i < 20; ++i) once();  // warm the pools
  double frames = 0;
  int maxFrames = 0;
  const auto poolBlocks = VK::Async::detail::FramePool::HeapBlocks();
  bench::AllocationScope allocs;
  for (auto _ : state) {
    const int f = once();
    frames += f;
    maxFrames = std::max(maxFrames, f);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames_mean"] = frames / n;
  state.counters["frames_max"] = maxFrames;
  state.counters["allocs_per_push"] = static_cast<double>(allocs.Count()) / (n * kPushes);
  // Blocks the task pool had to take from the heap during the bursts (0 once warm).
  state.counters["pool_heap_blocks"] = static_cast<double>(VK::Async::detail::FramePool::HeapBlocks() - poolBlocks);
}
BENCHMARK(BM_PushBurstTcp)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
