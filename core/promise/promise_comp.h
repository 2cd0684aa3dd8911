#pragma once
// The promise loop: a component on the long-lived scene object "PromiseComp"
// whose per-frame update drains the class-wide queue of waiting callbacks,
// first in first out. Entries appended during the drain run in the same
// drain, so a chain of promises that settle one another completes within one
// frame. An exception from an entry is logged and the drain goes on. The
// queue outlives the component; the next use after the object was destroyed
// makes a new one. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"

namespace Tarn::Task {

class PromiseComp : public engine::Behaviour {
 public:
  // Makes sure the instance exists, then appends `action` to the queue.
  static void QueueUpdate(std::function<void()> action);
  // Makes sure the instance exists and starts on it a frame routine that calls
  // onCount(remaining seconds) every frame, the first included, and action()
  // once the scaled time is up.
  static void CallAfterSeconds(float seconds, std::function<void()> action, std::function<void(float)> onCount);
  // While the app is playing and no instance exists, makes the object "PromiseComp".
  static void InitializeIfNot();
  // The queue's drain (the per-frame update).
  static void UpdateAndCleanQueue();

  static PromiseComp* Instance();
  // Entries waiting for the next drain.
  static size_t QueueCount();

  void Update() override;
  void OnDestroy() override;

  // One queue entry (internal).
  struct Entry {
    explicit Entry(std::shared_ptr<Promise>&& p) noexcept : promise(std::move(p)) {}
    explicit Entry(std::unique_ptr<std::function<void()>>&& a) noexcept : action(std::move(a)) {}
    std::shared_ptr<Promise> promise;                // runs its callbacks, or
    std::unique_ptr<std::function<void()>> action;  // a queued action
  };

 private:
  friend class Promise;
  // Every settled promise passes here: the made queue and the live instance are the common case.
  static void QueuePromise(std::shared_ptr<Promise>&& promise);
  static void QueuePromiseSlow(std::shared_ptr<Promise>&& promise);
  static std::vector<Entry>& Queue();
};

namespace detail {
// The loop's class-wide state (internal): the queue, made once and never freed, and the live component.
struct PromiseLoopState {
  std::vector<PromiseComp::Entry>* queue = nullptr;
  engine::Ref<PromiseComp> instance;
  bool draining = false;
};
inline PromiseLoopState g_promiseLoop;
}  // namespace detail

inline void PromiseComp::QueuePromise(std::shared_ptr<Promise>&& promise) {
  detail::PromiseLoopState& loop = detail::g_promiseLoop;
  if (loop.queue && loop.instance) {
    loop.queue->emplace_back(std::move(promise));
    return;
  }
  QueuePromiseSlow(std::move(promise));
}

}  // namespace Tarn::Task
