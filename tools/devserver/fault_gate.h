#pragma once
// FaultGate: the development server's network faults, applied to datagrams by
// a seeded generator (same seed, same faults): drop, duplicate, reorder (an
// extra delay that lets later datagrams overtake), delay in a range. Datagrams
// wait in the gate until due; the server thread takes them with Due().

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kcp/testing/sim_link.h"

namespace DevServer {

struct FaultSwitches {
  double drop = 0;       // chance a datagram is lost
  double duplicate = 0;  // chance it arrives twice
  double reorder = 0;    // chance it is held back by reorder_ms so later ones overtake it
  std::uint32_t reorder_ms = 30;
  std::uint32_t min_delay_ms = 0;  // one-way delay, uniform in [min, max]
  std::uint32_t max_delay_ms = 0;
  bool silent = false;  // the server answers nothing (it still reads)
  bool close = false;   // the server closes each connection as soon as it is made
  std::uint64_t seed = 1;
};

template <class Address>
class FaultGate {
 public:
  explicit FaultGate(const FaultSwitches& faults) : faults_(faults), rng_(faults.seed) {}

  void SetSwitches(const FaultSwitches& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
  }
  FaultSwitches Switches() const {
    std::lock_guard lock(mutex_);
    return faults_;
  }

  // Offers one datagram at `now_ms`; false when the faults dropped it.
  bool Offer(const Address& to, const std::uint8_t* data, std::size_t length, std::uint32_t now_ms) {
    std::lock_guard lock(mutex_);
    if (rng_.Chance(faults_.drop)) return false;
    int copies = rng_.Chance(faults_.duplicate) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      std::uint32_t due = now_ms + rng_.Range(faults_.min_delay_ms, faults_.max_delay_ms);
      if (rng_.Chance(faults_.reorder)) due += faults_.reorder_ms;
      Held h;
      h.to = to;
      h.due = due;
      h.seq = seq_++;
      if (!spare_.empty()) {
        h.bytes = std::move(spare_.back());
        spare_.pop_back();
      }
      h.bytes.assign(data, data + length);
      held_.push_back(std::move(h));
      std::push_heap(held_.begin(), held_.end(), Later);
    }
    return true;
  }

  // Hands each datagram due at `now_ms` to fn(address, data, length).
  template <class F>
  void Due(std::uint32_t now_ms, F&& fn) {
    for (;;) {
      Held h;
      {
        std::lock_guard lock(mutex_);
        if (held_.empty() || static_cast<std::int32_t>(now_ms - held_.front().due) < 0) return;
        std::pop_heap(held_.begin(), held_.end(), Later);
        h = std::move(held_.back());
        held_.pop_back();
      }
      fn(h.to, h.bytes.data(), h.bytes.size());
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(h.bytes));  // reused, so steady traffic allocates nothing here
    }
  }

  // Milliseconds until the next datagram is due (-1: none waits).
  int NextDueIn(std::uint32_t now_ms) const {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return -1;
    return std::max(0, static_cast<int>(static_cast<std::int32_t>(held_.front().due - now_ms)));
  }

 private:
  struct Held {
    Address to{};
    std::uint32_t due = 0;
    std::uint64_t seq = 0;
    std::vector<std::uint8_t> bytes;
  };
  static bool Later(const Held& a, const Held& b) {
    std::int32_t d = static_cast<std::int32_t>(a.due - b.due);
    return d != 0 ? d > 0 : a.seq > b.seq;
  }

  mutable std::mutex mutex_;
  FaultSwitches faults_;
  kcp::sim::SimRng rng_;
  std::vector<Held> held_;
  std::vector<std::vector<std::uint8_t>> spare_;
  std::uint64_t seq_ = 0;
};

}  // namespace DevServer
