#pragma once
// The engine's ICMP echo ping to an IPv4 address. It sends one echo request on an
// unprivileged datagram ICMP socket where the system allows one, and is polled:
// isDone() turns true when the reply has come (time() is then the round trip in
// milliseconds) or at once when no such socket can be had (time() is then -1).
// Without a reply it never finishes; callers bound their own wait.
// A test stand-in replaces the socket for every ping made while it is set.

#include <chrono>
#include <optional>
#include <string>

namespace engine {

class Ping {
 public:
  struct StandIn {
    std::optional<int> time_ms;  // the reported time; none: the ping never finishes
    int frames = 1;              // frames after creation until it is done
  };
  // Restored (unset) with every new Engine.
  static void SetStandIn(std::optional<StandIn> stand_in);

  // `address` is a dotted IPv4 address; anything else is refused with an argument error.
  explicit Ping(std::string address);
  ~Ping();
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  const std::string& ip() const { return ip_; }
  bool isDone();
  int time() const { return time_; }
  // Stops waiting for the reply (isDone stays as it is).
  void DestroyPing();

 private:
  void Poll();

  std::string ip_;
  int fd_ = -1;
  bool done_ = false;
  int time_ = -1;
  std::optional<StandIn> stand_in_;
  int start_frame_ = 0;
  std::chrono::steady_clock::time_point sent_;
};

}  // namespace engine
