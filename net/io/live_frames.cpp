/*
 * Keeps one process-wide list of watched connections and ends those of an engine when it is torn
 * down. Watch adds entries and, on its first call, registers the teardown hook; FinishForTeardown
 * takes out the entries of the current context, runs their aborts, then drains that context until
 * the counts reach zero or the deadline passes.
 */
#include "net/io/live_frames.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/threading/sync_context.h"

namespace NetEngine {

namespace {

struct Watched {
  std::weak_ptr<std::atomic<int>> counter;
  std::weak_ptr<const void> owner;
  engine::SyncContext* home;
  std::function<void()> abort;
};

struct Registry {
  std::mutex mutex;
  std::vector<Watched> entries;
};

Registry& TheRegistry() {
  // Never destroyed, so a teardown during static destruction still finds a valid mutex and list.
  static auto* registry = new Registry();
  return *registry;
}

constexpr auto kTeardownLimit = std::chrono::seconds(3);

}  // namespace

void LiveFrames::Watch(const Counter& counter, std::weak_ptr<const void> owner, std::function<void()> abort) {
  static const int hook = engine::RegisterReset([] { FinishForTeardown(); });
  (void)hook;
  engine::SyncContext* home = engine::SyncContext::Current();
  if (!counter || !home) return;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const void* key = owner.lock().get();
  // Entries of vanished owners are swept here too; an already expired owner gives a null key,
  // which matches no live entry.
  std::erase_if(r.entries, [&](const Watched& w) {
    auto o = w.owner.lock();
    return w.counter.expired() || !o || o.get() == key;
  });
  r.entries.push_back({counter, std::move(owner), home, std::move(abort)});
}

void LiveFrames::FinishForTeardown() {
  engine::SyncContext* context = engine::SyncContext::Current();
  if (!context || !context->IsMainThread()) return;
  std::vector<Watched> mine;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.entries.begin(); it != r.entries.end();) {
      if (it->home == context && !it->counter.expired() && !it->owner.expired()) {
        // Moved out under the lock, so the aborts below run without it and may call Watch without
        // deadlocking.
        mine.push_back(std::move(*it));
        it = r.entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (mine.empty()) return;  // an engine starting, or one that never connected
  for (auto& w : mine) {
    if (w.abort) w.abort();
  }
  auto busy = [&] {
    for (auto& w : mine) {
      // An expired counter means idle, since each Scope holds a reference to it.
      if (auto counter = w.counter.lock(); counter && counter->load(std::memory_order_acquire) > 0) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + kTeardownLimit;
  while (busy() && std::chrono::steady_clock::now() < deadline) {
    if (context->Drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace NetEngine
