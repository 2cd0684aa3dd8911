#pragma once
// A deterministic in-memory network for protocol tests and benchmarks.
//
//   SimRng      seeded generator (same seed, same run)
//   SimClock    the simulated millisecond clock (32-bit, may wrap)
//   BufferPool  lends reusable byte blocks as kcp::BufferOwner; counts what is out
//   SimLink     one direction of a link: loss, duplication, delay in a range
//               (datagrams overtake each other when the range is wide)
//   SimEndpoint an IKcpCallback that rents from a pool and sends into a link
//   SimPair     two Kcp objects joined by two links on one clock
//
// Everything is header-only and thread-safe where a threaded test needs it
// (pool, link, clock). Steady traffic allocates nothing once the pool and the
// link queues have grown to their working size.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/kcp/buffer_owner.h"
#include "platform/kcp/kcp.h"
#include "platform/kcp/kcp_callback.h"

namespace kcp::sim {

class SimRng {
 public:
  explicit SimRng(std::uint64_t seed = 1) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return p > 0 && Uniform() < p; }
  // Uniform in [lo, hi].
  std::uint32_t Range(std::uint32_t lo, std::uint32_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<std::uint32_t>(Next() % (static_cast<std::uint64_t>(hi - lo) + 1));
  }

 private:
  std::uint64_t state_;
};

class SimClock {
 public:
  explicit SimClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t Now() const { return now_.load(std::memory_order_acquire); }
  std::uint32_t Advance(std::uint32_t ms) { return now_.fetch_add(ms, std::memory_order_acq_rel) + ms; }

 private:
  std::atomic<std::uint32_t> now_;
};

class BufferPool {
 public:
  // Blocks are made at least min_block bytes long so typical sizes reuse them.
  explicit BufferPool(std::size_t min_block = 1536) : min_block_(min_block) {}
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  BufferOwner Rent(std::size_t length) {
    Block* block;
    {
      std::lock_guard lock(mutex_);
      if (free_.empty()) {
        all_.push_back(std::make_unique<Block>(this));
        free_.reserve(all_.size());
        block = all_.back().get();
      } else {
        block = free_.back();
        free_.pop_back();
      }
      ++outstanding_;
    }
    if (block->bytes.size() < length || block->bytes.size() < min_block_)
      block->bytes.resize(std::max(length, min_block_));
    block->size = length;
    return BufferOwner(block);
  }

  // Blocks lent and not yet given back.
  std::size_t Outstanding() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
  }
  // Blocks made so far.
  std::size_t Blocks() const {
    std::lock_guard lock(mutex_);
    return all_.size();
  }

 private:
  struct Block final : IMemoryOwner {
    explicit Block(BufferPool* p) : pool(p) {}
    std::span<std::uint8_t> Memory() override { return {bytes.data(), size}; }
    void Dispose() override { pool->Return(this); }
    BufferPool* pool;
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
  };

  void Return(Block* block) {
    std::lock_guard lock(mutex_);
    free_.push_back(block);
    --outstanding_;
  }

  const std::size_t min_block_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> all_;
  std::vector<Block*> free_;
  std::size_t outstanding_ = 0;
};

struct LinkConfig {
  double loss = 0;       // chance that a datagram is dropped
  double duplicate = 0;  // chance that a delivered datagram arrives twice
  std::uint32_t min_delay = 0;  // one-way delay in ms, uniform in [min, max]
  std::uint32_t max_delay = 0;
  bool in_order = false;  // a datagram never overtakes an earlier one (it waits behind it)
};

struct LinkCounters {
  std::uint64_t sent = 0, dropped = 0, duplicated = 0, delivered = 0, bytes = 0;
};

class SimLink {
 public:
  SimLink(BufferPool& pool, std::uint64_t seed, LinkConfig config = {})
      : pool_(pool), rng_(seed), config_(config) {
    queue_.reserve(256);
  }

  void SetConfig(const LinkConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
  }
  LinkConfig Config() const {
    std::lock_guard lock(mutex_);
    return config_;
  }

  // Takes one datagram sent at `now`.
  void Send(BufferOwner datagram, int length, std::uint32_t now) {
    std::lock_guard lock(mutex_);
    ++counters_.sent;
    counters_.bytes += static_cast<std::uint64_t>(length);
    if (rng_.Chance(config_.loss)) {
      ++counters_.dropped;
      return;  // the block goes back to the pool here
    }
    if (rng_.Chance(config_.duplicate)) {
      BufferOwner copy = pool_.Rent(static_cast<std::size_t>(length));
      std::memcpy(copy.data(), datagram.data(), static_cast<std::size_t>(length));
      ++counters_.duplicated;
      Enqueue(std::move(copy), length, now);
    }
    Enqueue(std::move(datagram), length, now);
  }

  // Hands each datagram due at `now` to fn(std::span<const std::uint8_t>), in
  // order of arrival; fn runs without the link's lock. Returns how many.
  template <class F>
  std::size_t Deliver(std::uint32_t now, F&& fn) {
    std::size_t count = 0;
    for (;;) {
      Packet packet;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || TimeDiff(now, queue_.front().due) < 0) break;
        std::pop_heap(queue_.begin(), queue_.end(), Later);
        packet = std::move(queue_.back());
        queue_.pop_back();
        ++counters_.delivered;
      }
      fn(std::span<const std::uint8_t>(packet.data.data(), static_cast<std::size_t>(packet.length)));
      ++count;
    }
    return count;
  }

  std::size_t InFlight() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  LinkCounters Counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
  }

 private:
  struct Packet {
    std::uint32_t due = 0;
    std::uint64_t seq = 0;
    BufferOwner data;
    int length = 0;
  };
  // Heap order: the earliest due (then the earliest sent) on top.
  static bool Later(const Packet& x, const Packet& y) {
    std::int32_t d = TimeDiff(x.due, y.due);
    return d != 0 ? d > 0 : x.seq > y.seq;
  }
  void Enqueue(BufferOwner data, int length, std::uint32_t now) {
    Packet packet;
    packet.due = now + rng_.Range(config_.min_delay, config_.max_delay);
    if (config_.in_order && seq_ > 0 && TimeDiff(last_due_, packet.due) > 0) packet.due = last_due_;
    last_due_ = packet.due;
    packet.seq = seq_++;
    packet.data = std::move(data);
    packet.length = length;
    queue_.push_back(std::move(packet));
    std::push_heap(queue_.begin(), queue_.end(), Later);
  }

  BufferPool& pool_;
  mutable std::mutex mutex_;
  SimRng rng_;
  LinkConfig config_;
  std::vector<Packet> queue_;
  std::uint64_t seq_ = 0;
  std::uint32_t last_due_ = 0;
  LinkCounters counters_;
};

class SimEndpoint final : public IKcpCallback {
 public:
  SimEndpoint(BufferPool& pool, SimLink& out, const SimClock& clock)
      : pool_(pool), out_(out), clock_(clock) {}

  BufferOwner RentBuffer(int length) override {
    return pool_.Rent(length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  void Output(BufferOwner buffer, int avalidLength) override {
    if (tap) tap(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(avalidLength)));
    out_.Send(std::move(buffer), avalidLength, clock_.Now());
  }

  // Sees every datagram this end sends, before the link does.
  std::function<void(std::span<const std::uint8_t>)> tap;

 private:
  BufferPool& pool_;
  SimLink& out_;
  const SimClock& clock_;
};

struct PairConfig {
  std::uint32_t conv = 10;
  LinkConfig a_to_b;
  LinkConfig b_to_a;
  std::uint64_t seed = 1;
  std::uint32_t start = 0;  // clock start; near 0xffffffff to cross the wrap
};

// Two ends, a and b, on one clock. Step() advances the clock one millisecond at
// a time, delivers what is due and updates both ends.
class SimPair {
 public:
  explicit SimPair(const PairConfig& config = {})
      : clock_(config.start),
        ab_(pool_, config.seed * 2 + 1, config.a_to_b),
        ba_(pool_, config.seed * 2 + 2, config.b_to_a),
        ea_(pool_, ab_, clock_),
        eb_(pool_, ba_, clock_),
        a_(config.conv, ea_),
        b_(config.conv, eb_) {}

  Kcp& a() { return a_; }
  Kcp& b() { return b_; }
  SimLink& a_to_b() { return ab_; }
  SimLink& b_to_a() { return ba_; }
  SimEndpoint& end_a() { return ea_; }
  SimEndpoint& end_b() { return eb_; }
  BufferPool& pool() { return pool_; }
  SimClock& clock() { return clock_; }
  std::uint32_t now() const { return clock_.Now(); }

  // Feeds every due datagram to its receiver.
  void Deliver() {
    std::uint32_t now = clock_.Now();
    ab_.Deliver(now, [this](std::span<const std::uint8_t> d) { b_.Input(d); });
    ba_.Deliver(now, [this](std::span<const std::uint8_t> d) { a_.Input(d); });
  }
  // Both ends see the current time.
  void Update() {
    a_.Update(clock_.Now());
    b_.Update(clock_.Now());
  }
  void Step(std::uint32_t ms = 1) {
    for (std::uint32_t i = 0; i < ms; ++i) {
      clock_.Advance(1);
      Deliver();
      Update();
    }
  }
  // Steps until pred() holds, at most max_ms; whether it came to hold.
  template <class Pred>
  bool RunUntil(Pred&& pred, std::uint32_t max_ms) {
    for (std::uint32_t i = 0; i < max_ms; ++i) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }

 private:
  BufferPool pool_;  // first: outlives everything that holds its blocks
  SimClock clock_;
  SimLink ab_, ba_;
  SimEndpoint ea_, eb_;
  Kcp a_, b_;
};

}  // namespace kcp::sim
