/*
 * Runs queued work by chaining each settlement to the next start: Enqueue starts an entry only if
 * it is alone, Start attaches continuations to the work's promise, and Finish settles the caller,
 * removes the head and starts the one behind it. The running entry stays at the front of the deque
 * until it is finished, so the count includes it. An entry's done flag makes sure that its caller
 * is settled once, whether Finish or Clear gets there first.
 */
#include "ui/scenes/transition_queue.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"

using Tarn::Task::Promise;
using engine::Value;

struct TransitionQueue::Entry {
  Work work;
  Promise::PromiseResolver caller;
  bool done = false;
};

struct TransitionQueue::State {
  std::deque<std::shared_ptr<Entry>> tasks;
};

TransitionQueue::TransitionQueue() : _state(std::make_shared<State>()) {}
TransitionQueue::~TransitionQueue() { Clear(); }

int TransitionQueue::count() const { return static_cast<int>(_state->tasks.size()); }

Promise::Ptr TransitionQueue::Enqueue(Work work) {
  std::shared_ptr<State> state = _state;
  return Promise::Create([&](Promise::PromiseResolver r) {
    auto entry = std::make_shared<Entry>(Entry{std::move(work), std::move(r)});
    // Pushed before the size test, so work that enqueues another task while it starts finds a size
    // of 2 and only leaves that task waiting.
    state->tasks.push_back(entry);
    if (state->tasks.size() == 1) Start(state, entry);
  });
}

void TransitionQueue::Start(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry) {
  Promise::Ptr p;
  try {
    p = entry->work ? entry->work() : nullptr;
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    p = Promise::Reject(Value::FromError(std::current_exception()));
  }
  if (!p) p = Promise::Resolve(Value());
  std::weak_ptr<State> weak = state;
  p->Then(
      [weak, entry](Value v) -> Value {
        if (auto s = weak.lock()) Finish(s, entry, true, v);
        return Value();
      },
      [weak, entry](Value e) -> Value {
        if (auto s = weak.lock()) Finish(s, entry, false, e);
        return Value();
      });
}

void TransitionQueue::Finish(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry, bool ok,
                             const Value& v) {
  if (entry->done) return;  // dropped by Clear
  // Set before the caller is settled, so a Clear during the settlement skips this entry.
  entry->done = true;
  if (ok)
    entry->caller.Resolve(v);
  else
    entry->caller.Reject(v);
  // Cleared meanwhile: the head is no longer this entry; remove nothing, start nothing.
  if (state->tasks.empty() || state->tasks.front() != entry) return;
  // Removed only after the caller is settled: a task enqueued during the settlement still finds
  // this entry at the head and waits its turn.
  state->tasks.pop_front();
  if (!state->tasks.empty()) Start(state, state->tasks.front());
}

void TransitionQueue::Clear() {
  std::deque<std::shared_ptr<Entry>> dropped;
  // The queue is emptied before the rejections, so a task enqueued in response to one enters a
  // fresh queue and is not dropped with the others.
  dropped.swap(_state->tasks);
  Value reason = Value::FromError(std::make_exception_ptr(engine::Exception(SceneDestroyedMessage)));
  for (auto& e : dropped) {
    if (e->done) continue;
    e->done = true;
    e->caller.Reject(reason);
  }
}

Promise::Ptr TransitionQueue::Request(Work work, const InputMask* mask, const std::function<void()>& beforeQueue) {
  // A mask with just one of the two hooks counts as none, because a push without a pop could never
  // be given back.
  const bool masking = mask && mask->push && mask->pop;
  if (masking) mask->push();
  Promise::Ptr caller;
  try {
    if (beforeQueue) beforeQueue();
    caller = Enqueue(std::move(work));
  } catch (...) {
    if (masking) mask->pop();
    throw;
  }
  if (!masking) return caller;
  // Copied, because the mask is only a pointer and need not live until the promise settles.
  std::function<void()> pop = mask->pop;
  return caller->Then(
      [pop](Value v) -> Value {
        pop();
        return v;
      },
      [pop](Value e) -> Value {
        pop();
        // Wrapped in a rejected promise to pass the failure on; returning the plain error would
        // turn it into a success.
        return Value(Promise::Reject(e));
      });
}
