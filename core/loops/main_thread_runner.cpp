/*
 * Keeps one shared state, made on first use, that joins a queue any thread may post to with the
 * component that empties it. Run only posts; actions wait until Update drains them. The routine
 * calls first go through CheckInstance, which finds or creates the component, and Awake records
 * the component in the shared state for them to use.
 */
#include "core/loops/main_thread_runner.h"

#include "core/loops/main_thread_queue.h"
#include "core/loops/thread_name.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace {

struct RunnerState {
  VK::Async::detail::MainThreadQueue actions;
  engine::Ref<MainThreadRunner> instance;
};

RunnerState& State() {
  static RunnerState* state = [] {
    auto* s = new RunnerState();  // never freed: workers may still post while the process ends
    // The reset empties the state but keeps the object, so references from State() stay valid.
    engine::RegisterReset([s] {
      s->actions.Clear();
      s->instance.Reset();
    });
    return s;
  }();
  return *state;
}

// Taking the action by value keeps it in the coroutine frame until the next frame.
engine::Routine NextFrameThen(std::function<void()> action) {
  co_await engine::NextFrame();
  action();
}

}  // namespace

void MainThreadRunner::Run(std::function<void()> action) { State().actions.Post(std::move(action)); }

bool MainThreadRunner::CheckInstance() {
  auto& state = State();
  if (state.instance) return true;
  if (auto* existing = engine::FindObjectOfType<MainThreadRunner>()) {
    state.instance = existing;
    return true;
  }
  // Nothing is stored here: Awake of the new component sets the instance.
  auto* object = engine::SceneObject::Create("MainThreadRunner");
  object->AddComponent<MainThreadRunner>();
  return true;
}

engine::RoutineHandle MainThreadRunner::RunCoroutine(engine::Routine routine) {
  CheckInstance();
  return State().instance->StartRoutine(std::move(routine));
}

engine::RoutineHandle MainThreadRunner::RunOnNextFrame(std::function<void()> action) {
  return RunCoroutine(NextFrameThen(std::move(action)));
}

void MainThreadRunner::StopAllCoroutine() {
  CheckInstance();
  State().instance->StopAllRoutines();
}

MainThreadRunner* MainThreadRunner::Instance() { return State().instance.Get(); }

size_t MainThreadRunner::PendingCount() { return State().actions.PendingCount(); }

void MainThreadRunner::Awake() {
  if (VK::Async::CurrentThreadName().empty()) VK::Async::SetCurrentThreadName("UI_Thread");
  State().instance = this;
  engine::DontDestroyOnLoad(this);
}

void MainThreadRunner::Update() {
  State().actions.Drain([](const std::exception_ptr& e) { engine::Debug::LogException(e); });
}

void MainThreadRunner::OnDestroy() {
  auto& state = State();
  // Another component may have taken the slot since, and its reference must survive this
  // destruction.
  if (state.instance.Raw() == this) state.instance.Reset();
}
