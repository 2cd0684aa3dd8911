#pragma once
// A main-thread action queue: a drain list plus a locked inbox. Any thread may
// post. Actions posted by the draining thread during a drain join that drain;
// actions posted from other threads wait in the inbox, which a drain takes in
// once, at its start, so they run at the next drain. The lock is held only to
// append one action to the inbox or to take the inbox, never while an action
// runs. The inbox is a list of fixed-size chunks that are recycled, so an
// append never moves earlier actions and allocates nothing in steady state.

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VK::Async::detail {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  void Post(Action action) {
    if (draining_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
      drain_list_.push_back(std::move(action));
      return;
    }
    std::lock_guard lock(mutex_);
    if (inbox_.empty() || inbox_.back()->count == kChunkSize) {
      if (spare_.empty()) {
        inbox_.push_back(std::make_unique<Chunk>());
      } else {
        inbox_.push_back(std::move(spare_.back()));
        spare_.pop_back();
      }
    }
    Chunk& chunk = *inbox_.back();
    chunk.items[chunk.count++] = std::move(action);
  }

  // Runs the waiting actions in order; `on_error` gets each action's exception
  // and the drain goes on. A drain from inside an action does nothing.
  template <class OnError>
  void Drain(OnError&& on_error) {
    if (draining_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return;
    {
      std::lock_guard lock(mutex_);
      taken_.swap(inbox_);  // taken_ is empty here, so the inbox keeps its storage
    }
    draining_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    auto run = [&on_error](Action& slot) {
      Action action = std::move(slot);
      slot = nullptr;
      try {
        action();
      } catch (...) {
        on_error(std::current_exception());
      }
    };
    for (auto& chunk : taken_) {
      for (size_t i = 0; i < chunk->count; ++i) run(chunk->items[i]);
      chunk->count = 0;
    }
    // Actions the main thread posted meanwhile, by index: they may post more.
    for (size_t i = 0; i < drain_list_.size(); ++i) run(drain_list_[i]);
    drain_list_.clear();
    draining_thread_.store(std::thread::id(), std::memory_order_relaxed);
    if (!taken_.empty()) {
      std::lock_guard lock(mutex_);
      for (auto& chunk : taken_) spare_.push_back(std::move(chunk));
    }
    taken_.clear();
  }

  // Waiting actions; call it from the draining thread.
  size_t PendingCount() const {
    std::lock_guard lock(mutex_);
    size_t n = drain_list_.size();
    for (const auto& chunk : inbox_) n += chunk->count;
    return n;
  }

  // Drops everything waiting (main thread, outside a drain).
  void Clear() {
    std::lock_guard lock(mutex_);
    for (auto& chunk : inbox_) {
      for (size_t i = 0; i < chunk->count; ++i) chunk->items[i] = nullptr;
      chunk->count = 0;
      spare_.push_back(std::move(chunk));
    }
    inbox_.clear();
    drain_list_.clear();
  }

 private:
  static constexpr size_t kChunkSize = 128;
  struct Chunk {
    std::array<Action, kChunkSize> items;
    size_t count = 0;
  };

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Chunk>> inbox_;  // guarded by mutex_
  std::vector<std::unique_ptr<Chunk>> spare_;  // guarded by mutex_
  std::vector<std::unique_ptr<Chunk>> taken_;  // the draining thread only
  std::vector<Action> drain_list_;             // the draining thread only
  std::atomic<std::thread::id> draining_thread_{};
};

}  // namespace VK::Async::detail
