/*
 * Starts, suspends, resumes and ends coroutine routines. Each started routine has one task, shared
 * by the routines nested in it, whose leaf is the coroutine to resume next. An awaiter records the
 * wait on the task through BeginWait; a frame pass later finds the wait over and calls Resume.
 * Ending a task destroys its frames at once but leaves its record in the list until compaction.
 */
#include "platform/engine/routines/routine.h"

#include <algorithm>

#include "platform/engine/engine_internal.h"

namespace engine {

using detail::EngineState;
using detail::Lifecycle;
using detail::RoutineTask;
using detail::WaitKind;

namespace detail {

void BeginWait(RoutineTask* t, WaitKind kind, double seconds, KeepWaitingFn keep, const void* ctx) {
  EngineState& s = *t->state;
  t->kind = kind;
  // The passes compare this with the current frame, so a zero-second wait begun in frame 10
  // resumes in frame 11 at the earliest.
  t->wait_frame = s.frame_count;
  t->keep = keep;
  t->ctx = ctx;
  switch (kind) {
    case WaitKind::ScaledTime:
      // The target is an absolute time: at time 2.0, a wait of 0.5 seconds is over once the time
      // reaches 2.5.
      t->target = s.time + seconds;
      break;
    case WaitKind::RealTime:
      t->target = s.realtime + seconds;
      break;
    case WaitKind::EndOfFrame:
      t->eof_serial = s.eof_serial;
      break;
    default:
      break;
  }
}

bool TaskFinished(const RoutineTask* t) { return t->finished; }

}  // namespace detail

// The task is held weakly, so a handle whose record has been dropped reports false, as an empty
// one does.
bool RoutineHandle::IsRunning() const {
  auto t = task_.lock();
  return t && !t->finished;
}

void Routine::SimpleAwaiter::await_suspend(handle_type h) const {
  detail::BeginWait(h.promise().task, kind, seconds, nullptr, nullptr);
}

void Routine::PredicateAwaiter::await_suspend(handle_type h) const {
  // The context is the awaiter itself. It lives in the suspended coroutine's frame, so the pointer
  // holds until the routine resumes or is destroyed.
  detail::BeginWait(h.promise().task, WaitKind::Poll, 0.0, &PredicateAwaiter::Keep, this);
}

void Routine::InstructionAwaiter::await_suspend(handle_type h) const {
  // A null instruction is not ready at once; it costs one frame, like NextFrame.
  if (!instruction) {
    detail::BeginWait(h.promise().task, WaitKind::NextFrame, 0.0, nullptr, nullptr);
  } else {
    detail::BeginWait(h.promise().task, WaitKind::Poll, 0.0, &InstructionAwaiter::Keep, this);
  }
}

void Routine::HandleAwaiter::await_suspend(handle_type h) const {
  detail::BeginWait(h.promise().task, WaitKind::Poll, 0.0, &HandleAwaiter::Keep, this);
}

// The child joins its parent's task and becomes the leaf, so later passes resume the child
// directly while the parent stays suspended.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(handle_type parent) {
  auto& cp = child.h_.promise();
  cp.task = parent.promise().task;
  cp.parent = parent;
  cp.task->leaf = child.h_;
  return child.h_;  // the child runs now, to its first wait
}

void Routine::ChildAwaiter::await_resume() {
  // Raises the child's exception at the parent's co_await, where the parent can catch it.
  if (child.h_ && child.h_.promise().error) std::rethrow_exception(child.h_.promise().error);
}

// A finished child makes its parent the leaf again and continues it in the same pass. A root has
// no parent, so control returns to Resume, with the frame still present for done() and the stored
// error to be read.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(handle_type h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    p.task->leaf = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

namespace detail {

void Lifecycle::Finish(EngineState& s, RoutineTask& t) {
  if (t.finished) return;
  // Set before the frame is destroyed, so a destructor that stops this same routine returns early
  // and the host's count drops only once.
  t.finished = true;
  t.kind = WaitKind::None;
  if (t.host) --t.host->routine_count_;
  ++s.finished_routines;
  if (t.root) {
    // Destroying the frame runs the destructors of its locals: a callback context.
    ++s.callback_depth;
    auto root = std::exchange(t.root, {});
    root.destroy();
    --s.callback_depth;
  }
}

RoutineHandle Lifecycle::StartRoutine(EngineState& s, Behaviour* host, Routine r) {
  if (!r.Valid()) return {};
  SceneObject* o = host->object_;
  // On refusal the unstarted coroutine is destroyed with r, and the caller gets an empty handle.
  if (host->destroying_ || !host->IsAlive() || !host->enabled_ || !o->active_in_hierarchy_ || o->destroying_) {
    Debug::LogError("A routine cannot start on '" + host->Name() + "': its behaviour is not active and enabled.");
    return {};
  }
  auto task = std::make_shared<RoutineTask>();
  task->state = &s;
  task->host = host;
  task->root = r.Release();
  task->leaf = task->root;
  task->root.promise().task = task.get();
  // Listed and counted before its first step, so code in that step that stops the host's routines
  // finds this one too.
  s.routines.push_back(task);
  ++host->routine_count_;
  RoutineHandle handle{std::weak_ptr<RoutineTask>(task)};
  Resume(s, *task);
  return handle;
}

void Lifecycle::Resume(EngineState& s, RoutineTask& t) {
  t.kind = WaitKind::None;
  t.running = true;
  ++s.callback_depth;
  t.leaf.resume();
  --s.callback_depth;
  t.running = false;
  if (t.root.done()) {
    // The error is copied first because Finish destroys the promise that holds it.
    std::exception_ptr error = t.root.promise().error;
    Finish(s, t);
    if (error) s.engine->LogCaught(error);
  } else if (t.stop_requested) {
    Finish(s, t);
  }
}

void Lifecycle::StopTask(EngineState& s, RoutineTask& t) {
  if (t.finished) return;
  // A running coroutine's frame must not be destroyed under it; Resume or the poll pass acts on
  // the request once control is back.
  if (t.running) {
    t.stop_requested = true;  // ends when it next waits
    return;
  }
  Finish(s, t);
}

void Lifecycle::StopAllFor(EngineState& s, Behaviour* host) {
  // The size is read each time because destructors run by a stop may start routines. The host's
  // count ends the search early.
  for (size_t i = 0; i < s.routines.size() && host->routine_count_ > 0; ++i) {
    RoutineTask& t = *s.routines[i];
    if (t.host == host && !t.finished && !t.stop_requested) StopTask(s, t);
  }
}

void Lifecycle::ResumeRoutines(EngineState& s) {
  const size_t n = s.routines.size();  // routines started during the pass have run their first step already
  for (size_t i = 0; i < n; ++i) {
    // The task is held through a shared pointer, so this address stays good if the list grows
    // during Resume.
    RoutineTask* t = s.routines[i].get();
    if (t->finished || t->running) continue;
    bool ready = false;
    switch (t->kind) {
      case WaitKind::NextFrame:
        ready = s.frame_count > t->wait_frame;
        break;
      case WaitKind::ScaledTime:
        ready = s.frame_count > t->wait_frame && s.time >= t->target;
        break;
      case WaitKind::RealTime:
        ready = s.frame_count > t->wait_frame && s.realtime >= t->target;
        break;
      case WaitKind::Poll:
        if (s.frame_count > t->wait_frame) {
          // The test runs inside the routine's frame (the awaiter lives there):
          // a stop it causes (its host destroyed or disabled, StopRoutine) waits
          // until it has returned.
          bool keep = true;
          std::exception_ptr error;
          t->running = true;
          ++s.callback_depth;
          try {
            keep = t->keep(t->ctx);
          } catch (...) {
            error = std::current_exception();
          }
          --s.callback_depth;
          t->running = false;
          // A stop or an exception during the test ends the routine without resuming it, even if
          // the wait was over.
          if (error || t->stop_requested) {
            Finish(s, *t);
            if (error) s.engine->LogCaught(error);
            continue;
          }
          ready = !keep;
        }
        break;
      case WaitKind::EndOfFrame:
      case WaitKind::None:
        break;
    }
    if (ready) Resume(s, *t);
  }
}

void Lifecycle::ResumeEndOfFrame(EngineState& s) {
  // With the serial at 4, phase is 4 and new waits record 5; a routine that waits again during
  // this pass therefore fails the test below and cannot loop within one frame.
  const uint64_t phase = s.eof_serial++;  // waits begun from here on belong to the next frame
  for (size_t i = 0; i < s.routines.size(); ++i) {
    RoutineTask* t = s.routines[i].get();
    if (!t->finished && !t->running && t->kind == WaitKind::EndOfFrame && t->eof_serial <= phase) Resume(s, *t);
  }
}

// Erasing shifts indices, so the passes above only mark tasks finished and leave their removal to
// this step.
void Lifecycle::CompactRoutines(EngineState& s) {
  if (s.finished_routines == 0) return;
  std::erase_if(s.routines, [](const std::shared_ptr<RoutineTask>& t) { return t->finished; });
  s.finished_routines = 0;
}

void Lifecycle::StopEveryRoutine(EngineState& s) {
  // Finish is called directly, without StopTask's delay for running tasks, so no routine may be
  // executing here.
  for (size_t i = 0; i < s.routines.size(); ++i) Finish(s, *s.routines[i]);
  s.routines.clear();
  s.finished_routines = 0;
}

}  // namespace detail

}  // namespace engine
