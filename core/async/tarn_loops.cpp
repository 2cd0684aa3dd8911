#include "core/async/tarn_loops.h"

#include <deque>
#include <vector>

#include "core/loops/loop_object.h"
#include "core/loops/main_thread_queue.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"

namespace VK::Async {

namespace {

struct LoopsState {
  std::vector<TarnLoops::YieldTask> yieldTasks;
  std::deque<TarnLoops::TimeTask> timeTasks;
  // Shared records: a task's callback may schedule another task of the same list.
  std::vector<std::shared_ptr<TarnLoops::KeyInputTask>> keyInputTasks;
  detail::MainThreadQueue updateActions;
  std::vector<std::shared_ptr<TarnLoops::ConditionalTask>> conditionalTask;
  engine::Ref<TarnLoops> instance;
};

LoopsState& State() {
  static LoopsState* state = [] {
    auto* s = new LoopsState();  // never freed: workers may still schedule while the process ends
    engine::RegisterReset([s] {
      s->yieldTasks.clear();
      s->timeTasks.clear();
      s->keyInputTasks.clear();
      s->updateActions.Clear();
      s->conditionalTask.clear();
      s->instance.Reset();
    });
    return s;
  }();
  return *state;
}

template <class T>
void RemoveTask(std::vector<std::shared_ptr<T>>& tasks, const std::shared_ptr<T>& task) {
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i] == task) {
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

engine::Routine WaitThenCall(TarnLoops::YieldTask task) {
  if (task.instruction) {
    co_await task.instruction;
  } else {
    co_await engine::NextFrame();
  }
  if (task.callback) task.callback(task.state);
}

}  // namespace

bool TarnLoops::KeyInputTask::IsActive() const {
  switch (type) {
    case KeyInutType::Down: return engine::Input::GetKeyDown(keyCode);
    case KeyInutType::Up: return engine::Input::GetKeyUp(keyCode);
    case KeyInutType::Any: return engine::Input::GetKey(keyCode);
  }
  return false;
}

void TarnLoops::Launch() {
  auto& state = State();
  if (!detail::EnsureLoopObject(state.instance, "TarnLoops")) return;
  std::vector<YieldTask> waiting;
  waiting.swap(state.yieldTasks);
  for (auto& task : waiting) ScheduleYieldTask(std::move(task));
}

TarnLoops* TarnLoops::Instance() { return State().instance.Get(); }

void TarnLoops::ScheduleUpdate(std::function<void()> action) { State().updateActions.Post(std::move(action)); }

void TarnLoops::ScheduleTimeTask(TimePoint targetTime, TaskAction action, engine::Value state) {
  if (engine::Clock::Now() >= targetTime) {
    action(state);
    return;
  }
  InsertTimeTaskOrdered(TimeTask{targetTime, std::move(action), std::move(state)});
}

size_t TarnLoops::FindIndexToInsert(TimePoint time, size_t minIndex, size_t maxIndex) {
  // The first index whose task is due strictly later than `time`.
  const auto& tasks = State().timeTasks;
  while (minIndex < maxIndex) {
    size_t mid = minIndex + (maxIndex - minIndex) / 2;
    if (tasks[mid].targetTime <= time) {
      minIndex = mid + 1;
    } else {
      maxIndex = mid;
    }
  }
  return minIndex;
}

void TarnLoops::InsertTimeTaskOrdered(TimeTask task) {
  auto& tasks = State().timeTasks;
  if (tasks.empty() || task.targetTime >= tasks.back().targetTime) {
    tasks.push_back(std::move(task));
  } else if (task.targetTime < tasks.front().targetTime) {
    tasks.push_front(std::move(task));
  } else {
    size_t index = FindIndexToInsert(task.targetTime, 0, tasks.size());
    tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(index), std::move(task));
  }
}

void TarnLoops::ScheduleKeyInput(KeyInputTask task) {
  State().keyInputTasks.push_back(std::make_shared<KeyInputTask>(std::move(task)));
}

void TarnLoops::ScheduleConditionalTask(ConditionalTask task) {
  State().conditionalTask.push_back(std::make_shared<ConditionalTask>(std::move(task)));
}

void TarnLoops::ScheduleYieldTask(YieldTask task) {
  if (TarnLoops* instance = Instance()) {
    instance->StartYieldTask(std::move(task));
  } else {
    State().yieldTasks.push_back(std::move(task));
  }
}

void TarnLoops::StartYieldTask(YieldTask task) { StartRoutine(WaitThenCall(std::move(task))); }

int TarnLoops::TimeTaskCount() { return static_cast<int>(State().timeTasks.size()); }
int TarnLoops::YieldTaskCount() { return static_cast<int>(State().yieldTasks.size()); }

void TarnLoops::ExecuteUpdateTasks() {
  State().updateActions.Drain([](const std::exception_ptr& e) { engine::Debug::LogException(e); });
}

void TarnLoops::ExecuteTimeTasks() {
  auto& tasks = State().timeTasks;
  if (tasks.empty()) return;
  const auto now = engine::Clock::Now();
  while (!tasks.empty() && now >= tasks.front().targetTime) {
    TimeTask task = std::move(tasks.front());
    tasks.pop_front();
    task.action(task.state);
  }
}

void TarnLoops::ExecuteKeyInputTasks() {
  auto& tasks = State().keyInputTasks;
  if (tasks.empty() || !engine::Input::anyKey()) return;
  for (size_t i = 0; i < tasks.size();) {
    auto task = tasks[i];
    if (task->IsActive()) {
      task->action(task->state);
      // Removed after the call: a throwing task stays and fires again.
      RemoveTask(tasks, task);
    } else {
      ++i;
    }
  }
}

void TarnLoops::ExecuteConditionalTasks() {
  auto& tasks = State().conditionalTask;
  for (size_t i = 0; i < tasks.size();) {
    auto task = tasks[i];
    if (task->condition && task->condition()) {
      RemoveTask(tasks, task);
      task->action(task->state);
    } else {
      ++i;
    }
  }
}

void TarnLoops::Update() {
  ExecuteUpdateTasks();
  ExecuteTimeTasks();
  ExecuteKeyInputTasks();
  ExecuteConditionalTasks();
}

void TarnLoops::OnDestroy() {
  if (State().instance.Raw() == this) State().instance.Reset();
}

}  // namespace VK::Async
