/*
 * Keeps the queue and the component reference in one process-wide state object, so actions can be
 * queued before an instance exists. AppLaunch sets up the instance, OnceUpdate appends, and
 * LateUpdate empties the queue; an engine reset clears all three fields.
 */
#include "core/async/tarn_loops_helper.h"

#include <vector>

#include "core/loops/loop_object.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace VK::Async::Utilities {

namespace {
struct HelperState {
  std::vector<std::function<void()>> updates;
  engine::Ref<TarnLoopsHelper> instance;
  bool draining = false;
};

HelperState& State() {
  static HelperState* state = [] {
    auto* s = new HelperState();
    engine::RegisterReset([s] {
      s->updates.clear();
      s->instance.Reset();
      s->draining = false;
    });
    return s;
  }();
  return *state;
}
}  // namespace

void TarnLoopsHelper::AppLaunch() {
  VK::Async::detail::EnsureLoopObject(State().instance, "LitTaskLoops");
}

void TarnLoopsHelper::OnceUpdate(std::function<void()> update) { State().updates.push_back(std::move(update)); }

void TarnLoopsHelper::ThrowAsync(const std::exception_ptr& exception) { engine::Debug::LogException(exception); }
void TarnLoopsHelper::ThrowAsync(const std::exception& exception) { engine::Debug::LogException(exception); }

TarnLoopsHelper* TarnLoopsHelper::Instance() { return State().instance.Get(); }
size_t TarnLoopsHelper::PendingCount() { return State().updates.size(); }

void TarnLoopsHelper::LateUpdate() {
  auto& state = State();
  if (state.draining) return;
  state.draining = true;
  auto& updates = state.updates;
  // Indexing with a fresh size() survives push_back from a running action, which may reallocate
  // the vector; hence also the move into a local. With two queued and the first adding one, the
  // loop ends after i = 2.
  for (size_t i = 0; i < updates.size(); ++i) {
    auto action = std::move(updates[i]);
    try {
      if (action) action();
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  updates.clear();
  state.draining = false;
}

void TarnLoopsHelper::OnDestroy() {
  // Another instance's destruction leaves the current reference alone.
  if (State().instance.Raw() == this) State().instance.Reset();
}

}  // namespace VK::Async::Utilities
