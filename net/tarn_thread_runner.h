#pragma once
// TarnThreadRunner: the main-thread queue through which the game client hands
// server events (pushes, room messages, kicks, the loss of a connection) to the
// scripts. A task reported on the main thread while the runner is not paused
// runs at once, inside Run; any other task waits and runs at the next drain,
// once per frame, oldest first. While paused, everything waits and drains do
// nothing; a task that pauses the runner stops the drain after itself.
//
// The queue is a locked inbox plus the drain's own list: the lock is held only
// to append or to take the inbox, never while a task runs, so a task may wait
// for a network thread that is itself calling Run.
//
// Made by the start-up hook after the first scene has loaded (see
// RegisterNetStartupHooks) or by the first Instance read; destroying it shuts
// down every connected game client.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/async/inline_function.h"
#include "platform/engine/objects/component.h"

class TarnThreadRunner : public engine::Behaviour {
 public:
  class TarnTask {
   public:
    // A small closure is kept in place: handing a task over allocates nothing.
    using Action = VK::Async::InlineFunction<void(), 48>;
    TarnTask() = default;
    TarnTask(std::int32_t id, Action work) : taskID(id), action(std::move(work)) {}
    std::int32_t taskID = 0;
    Action action;
    void Run() {
      if (action) action();
    }
    void Cancel() { action = nullptr; }
  };

  static TarnThreadRunner* Instance();
  static bool HasInstance();
  static bool IsTarnThread();
  // Start-up hook: makes sure the runner exists and records the calling thread as the main thread.
  static void InitilizeInstance();

  // Runs the task now (main thread, not paused) or queues it. Any thread.
  void Run(TarnTask task);
  void pauseTask();
  void resumeTask();
  bool paused() const { return _pause.load(); }
  // Drops every queued task with this id; true when at least one was dropped.
  bool RemoveTasks(std::int32_t taskID);
  // Tasks waiting (any thread).
  int QueuedCount() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The per-frame drain (Update calls it).
  void Drain();

 private:
  mutable std::mutex _queueLock;
  std::vector<TarnTask> _queue;  // guarded by _queueLock; swapped with _draining, so both keep their capacity
  std::vector<TarnTask> _draining;  // the main thread's, during a drain
  std::size_t _drainPos = 0;
  bool _inDrain = false;
  std::atomic<bool> _pause{false};
};
