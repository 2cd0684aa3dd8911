#include "net/ping/u_ping.h"

#include "net/ping/tarn_ping_behaviour.h"
#include "net/ping/tcping.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/net/ping.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"

namespace LB::Net {

namespace {

engine::Routine IcmpPing(std::string ip, int timeout, std::function<void(bool, int64_t)> callback) {
  std::unique_ptr<engine::Ping> ping;
  try {
    ping = std::make_unique<engine::Ping>(ip);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    callback(false, -1);
    co_return;
  }
  const double limit = (timeout > 0 ? timeout : UPing::kDefaultIcmpTimeout) / 1000.0;
  const double deadline = engine::Time::realtimeSinceStartupAsDouble() + limit;
  for (;;) {
    if (ping->isDone()) {
      const int time = ping->time();
      engine::Debug::Log(engine::Format("Ping {0}:{1}", ip, time));
      callback(time >= 0, time);
      co_return;
    }
    if (engine::Time::realtimeSinceStartupAsDouble() >= deadline) {
      engine::Debug::Log(engine::Format("Ping {0}:{1}", ip, -1));
      callback(false, -1);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace

void UPing::PingOperation::Complete(bool success, int32_t rtt) {
  if (!callback || _callbackInvoked) return;
  _callbackInvoked = true;
  auto call = std::move(callback);
  callback = nullptr;
  call(success, rtt);
}

void UPing::Send(const std::string& ip, int timeout, std::function<void(bool, int64_t)> callback) {
  if (!callback) throw engine::ArgumentNullError("callback");
  TarnPingBehaviour::Get()->StartRoutine(IcmpPing(ip, timeout, std::move(callback)));
}

std::shared_ptr<UPing::PingOperation> UPing::SendTCP(const std::string& host, int32_t port, int timeout) {
  auto ping = std::make_shared<TCPing>(host, port);
  auto op = std::make_shared<PingOperation>();
  ping->SendAsync(
      [ping, op, host](std::shared_ptr<PingResult> result) mutable {
        ping->Close();
        ping.reset();
        engine::Debug::Log(engine::Format("ping host = {0},rrt = {1},err = {2}", host, result->rrt(),
                                          result->error().value_or("")));
        op->Complete(!result->error() || result->error()->empty(), result->rrt());
      },
      static_cast<float>(timeout) / 1000.0f);
  return op;
}

}  // namespace LB::Net
