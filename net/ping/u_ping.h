#pragma once
// The scripts' pings: the engine's ICMP ping run as a routine on the
// TarnPingBehaviour runner, and a one-shot TCP ping on TCPing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/base/value.h"

namespace LB::Net {

class UPing {
 public:
  // The limit of an ICMP ping that is given no time-out of its own.
  static constexpr int kDefaultIcmpTimeout = 5000;

  class PingOperation : public engine::HostObject {
   public:
    std::function<void(bool, int32_t)> callback;
    // Calls the callback once with (success, round trip) and drops it; nothing when none is set.
    void Complete(bool success, int32_t rtt);
    // Drops the callback; a later completion calls nothing.
    void Cancel() { callback = nullptr; }

   private:
    bool _callbackInvoked = false;
  };

  // An ICMP ping to the IPv4 address. The callback gets (time >= 0, time) when the ping is
  // done, or (false, -1) when the engine refuses the address or no reply comes within
  // `timeout` ms (kDefaultIcmpTimeout when it is 0 or less). The callback is required.
  static void Send(const std::string& ip, int timeout, std::function<void(bool, int64_t)> callback);
  // One TCP ping with a time-out of timeout / 1000 s (0: none); its TCPing is closed once the
  // result has come. Set the operation's callback right after the call.
  static std::shared_ptr<PingOperation> SendTCP(const std::string& host, int32_t port, int timeout);
};

}  // namespace LB::Net
