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

using LoopState = detail::PromiseLoopState;

LoopState& State() { return detail::g_promiseLoop; }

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
  Queue().emplace_back(std::make_unique<std::function<void()>>(std::move(action)));
}

void PromiseComp::QueuePromiseSlow(std::shared_ptr<Promise>&& promise) {
  InitializeIfNot();
  Queue().emplace_back(std::move(promise));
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
    // Out of the queue before the call: entries appended meanwhile may move it.
    try {
      if (queue[i].promise) {
        const std::shared_ptr<Promise> promise = std::move(queue[i].promise);
        promise->ExecuteCallbacks();
      } else if (queue[i].action) {
        const std::unique_ptr<std::function<void()>> action = std::move(queue[i].action);
        if (*action) (*action)();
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
