/*
 * Hands tasks from other threads to one designated thread, the one that called InitilizeInstance.
 * Run executes a task at once on that thread unless paused, and otherwise queues it under
 * _queueLock. Update drains by swapping the queue into _draining and running the tasks without the
 * lock, so a task may itself call Run, RemoveTasks or pauseTask. A pause takes effect between
 * tasks, and what is left returns to the queue in its old order.
 */
#include "net/tarn_thread_runner.h"

#include "net/game_client.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace {

struct RunnerStatics {
  engine::Ref<TarnThreadRunner> instance;
  std::atomic<std::thread::id> tarnThreadID{};
};

RunnerStatics& Statics() {
  static RunnerStatics* statics = [] {
    auto* s = new RunnerStatics();  // never freed: network threads may still ask while the process ends
    engine::RegisterReset([s] {
      s->instance.Reset();
      s->tarnThreadID = std::thread::id();
    });
    return s;
  }();
  return *statics;
}

}  // namespace

TarnThreadRunner* TarnThreadRunner::Instance() {
  auto& s = Statics();
  if (s.instance) return s.instance.Get();
  if (auto* found = engine::FindObjectOfType<TarnThreadRunner>()) {
    s.instance = found;
    return found;
  }
  auto* object = engine::SceneObject::Create("TarnThreadRunner");
  // The new component is not stored here; Awake registers it as the instance.
  return object->AddComponent<TarnThreadRunner>();
}

bool TarnThreadRunner::HasInstance() { return static_cast<bool>(Statics().instance); }

bool TarnThreadRunner::IsTarnThread() {
  const std::thread::id id = Statics().tarnThreadID.load();
  // A default id means no thread has been recorded, or a reset has cleared it; then Run queues
  // everything.
  return id != std::thread::id() && id == std::this_thread::get_id();
}

void TarnThreadRunner::InitilizeInstance() {
  Instance();
  Statics().tarnThreadID = std::this_thread::get_id();
}

void TarnThreadRunner::Run(TarnTask task) {
  // A task run here overtakes those still queued, and its exception reaches the caller instead of
  // the log.
  if (IsTarnThread() && !_pause.load()) {
    task.Run();
    return;
  }
  std::lock_guard lock(_queueLock);
  _queue.push_back(std::move(task));
}

void TarnThreadRunner::pauseTask() { _pause.store(true); }

void TarnThreadRunner::resumeTask() { _pause.store(false); }

bool TarnThreadRunner::RemoveTasks(std::int32_t taskID) {
  bool removed = false;
  {
    std::lock_guard lock(_queueLock);
    // Walks backwards, so erasing an entry does not shift those still to be checked.
    for (std::size_t i = _queue.size(); i-- > 0;) {
      if (_queue[i].taskID == taskID) {
        _queue.erase(_queue.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
  // Tasks the running drain has taken but not reached yet (only the main thread touches them).
  if (IsTarnThread() && _inDrain) {
    // Stops at _drainPos because earlier entries, including the running task, have already been
    // moved out. With _drainPos 2 and five entries, it checks 4, 3 and 2.
    for (std::size_t i = _draining.size(); i-- > _drainPos;) {
      if (_draining[i].taskID == taskID) {
        _draining.erase(_draining.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
  return removed;
}

int TarnThreadRunner::QueuedCount() const {
  std::lock_guard lock(_queueLock);
  return static_cast<int>(_queue.size());
}

void TarnThreadRunner::Awake() {
  Statics().instance = this;
  engine::DontDestroyOnLoad(this);
}

void TarnThreadRunner::Update() { Drain(); }

void TarnThreadRunner::Drain() {
  // A task that leads to a nested call must not drain again: _draining is in use, and the swap
  // would put its contents back into the queue.
  if (_inDrain || _pause.load()) return;
  {
    std::lock_guard lock(_queueLock);
    if (_queue.empty()) return;
    _draining.swap(_queue);  // the drain list is empty between drains
  }
  _inDrain = true;
  _drainPos = 0;
  while (_drainPos < _draining.size()) {
    // Moved out and counted before it runs, because the task may call RemoveTasks, which erases
    // from _draining.
    TarnTask task = std::move(_draining[_drainPos]);
    ++_drainPos;
    try {
      task.Run();
    } catch (...) {
      // A failing task is logged and the ones after it still run.
      engine::Debug::LogException(std::current_exception());
    }
    // If the second of five tasks pauses, _drainPos is 2 and the last three go back below.
    if (_pause.load()) break;
  }
  _inDrain = false;
  if (_drainPos < _draining.size()) {
    // Paused by a task: the rest goes back to the front of the queue, before anything queued meanwhile.
    std::lock_guard lock(_queueLock);
    _queue.insert(_queue.begin(), std::make_move_iterator(_draining.begin() + static_cast<std::ptrdiff_t>(_drainPos)),
                  std::make_move_iterator(_draining.end()));
  }
  _draining.clear();
  _drainPos = 0;
}

void TarnThreadRunner::OnDestroy() {
  auto& s = Statics();
  // A later Awake may have registered another runner, so the reference is cleared only if it still
  // points here. The clients are exited either way.
  if (s.instance.Raw() == this) s.instance.Reset();
  GameClient::ExitAllConnectedClients();
}
