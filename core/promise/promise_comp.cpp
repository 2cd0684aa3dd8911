#include "core/promise/promise_comp.h"

#include <algorithm>
#include <exception>

#include "core/loops/loop_object.h"
#include "platform/engine/app/application.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"

namespace Tarn::Task {

namespace {

struct LoopState {
  std::vector<PromiseComp::Entry>* queue = nullptr;
  engine::Ref<PromiseComp> instance;
  bool draining = false;
};

LoopState& State() {
  static LoopState state;
  return state;
}

engine::Routine CountDown(float seconds, std::function<void()> action, std::function<void(float)> onCount) {
  const float target = engine::Time::time() + seconds;
  for (;;) {
    const float remaining = std::max(target - engine::Time::time(), 0.0f);
    onCount(remaining);
    if (remaining == 0.0f) {
      action();
      co_return;
    }
    co_await engine::NextFrame();
  }
}

}  // namespace

std::vector<PromiseComp::Entry>& PromiseComp::Queue() {
  static std::vector<Entry>& queue = *[] {
    auto* q = new std::vector<Entry>();  // class-wide; outlives every component
    State().queue = q;
    // Each engine (each test) starts with an empty loop.
    engine::RegisterReset([] {
      State().queue->clear();
      State().instance.Reset();
      State().draining = false;
    });
    return q;
  }();
  return queue;
}

PromiseComp* PromiseComp::Instance() { return State().instance.Get(); }

size_t PromiseComp::QueueCount() { return Queue().size(); }

void PromiseComp::InitializeIfNot() {
  // A live instance is the common case on every queueing: check it before asking the app.
  if (State().instance) return;
  if (!engine::Application::isPlaying()) return;
  VK::Async::detail::EnsureLoopObject(State().instance, "PromiseComp");
}

void PromiseComp::QueueUpdate(std::function<void()> action) {
  InitializeIfNot();
  Queue().push_back(Entry{nullptr, std::make_unique<std::function<void()>>(std::move(action))});
}

void PromiseComp::QueuePromise(std::shared_ptr<Promise>&& promise) {
  // Every settled promise passes here: the live instance and the made queue are the common case.
  LoopState& state = State();
  if (!state.instance) InitializeIfNot();
  std::vector<Entry>& queue = state.queue ? *state.queue : Queue();
  queue.push_back(Entry{std::move(promise), nullptr});
}

void PromiseComp::CallAfterSeconds(float seconds, std::function<void()> action, std::function<void(float)> onCount) {
  InitializeIfNot();
  PromiseComp* instance = Instance();
  if (!instance) throw engine::NullReferenceError();
  instance->StartRoutine(CountDown(seconds, std::move(action), std::move(onCount)));
}

void PromiseComp::UpdateAndCleanQueue() {
  auto& queue = Queue();
  LoopState& state = State();
  if (state.draining) return;  // a drain from inside an entry: the running drain takes care of it
  state.draining = true;
  // By index, re-reading the size: entries appended meanwhile run in this drain.
  for (size_t i = 0; i < queue.size(); ++i) {
    Entry entry = std::move(queue[i]);
    try {
      if (entry.promise) {
        entry.promise->ExecuteCallbacks();
      } else if (entry.action && *entry.action) {
        (*entry.action)();
      }
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  queue.clear();
  state.draining = false;
}

void PromiseComp::Update() { UpdateAndCleanQueue(); }

void PromiseComp::OnDestroy() {
  if (State().instance.Raw() == this) State().instance.Reset();
}

}  // namespace Tarn::Task
