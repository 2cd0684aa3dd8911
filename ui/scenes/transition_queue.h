#pragma once
// The transition queue of a UI scene: promise tasks that run strictly one at a
// time, in call order. A task starts when it reaches the head (inside the
// caller's call when the queue was idle); when its work settles, the caller's
// promise settles the same way and the next task starts. A task whose work
// throws while it starts fails like any other: the error goes to the log
// console, the caller's promise is rejected and the queue moves on.
//
// Requests hold one input-mask count from the call until their promise
// settles; the count is given back exactly once, also when the request throws
// before it is queued and when the queue is cleared (the scene destroyed),
// which rejects every dropped caller with SceneDestroyedMessage.
//
// The continuations hold the queue's state weakly: a destroyed queue hears
// nothing more. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "core/promise/promise.h"

class TransitionQueue {
 public:
  using Promise = Tarn::Task::Promise;
  // The work of one transition: a promise of its result (null counts as resolved with null).
  using Work = std::function<Promise::Ptr()>;
  struct InputMask {
    std::function<void()> push;
    std::function<void()> pop;
  };
  static constexpr const char* SceneDestroyedMessage = "UIScene destroyed before the transition ended";

  TransitionQueue();
  ~TransitionQueue();
  TransitionQueue(const TransitionQueue&) = delete;
  TransitionQueue& operator=(const TransitionQueue&) = delete;

  // Appends a task (started at once when it is the only one); the caller's promise.
  Promise::Ptr Enqueue(Work work);
  // The public request pattern: takes a mask count when `mask` holds hooks, runs
  // `beforeQueue` (which may queue tasks ahead, or throw), queues the work and returns
  // the caller's promise chained to give the count back when it settles.
  Promise::Ptr Request(Work work, const InputMask* mask, const std::function<void()>& beforeQueue = nullptr);
  // Drops the running and waiting tasks, rejecting their callers; later settlements of
  // dropped work are ignored.
  void Clear();

  int count() const;
  bool busy() const { return count() > 0; }

 private:
  struct Entry;
  struct State;
  static void Start(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry);
  static void Finish(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry, bool ok,
                     const engine::Value& v);
  std::shared_ptr<State> _state;
};
