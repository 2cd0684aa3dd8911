/*
 * Completes asynchronous operations and queues them on the engine state. Run adds an unfinished
 * operation to the list, and Finish, which acts only once, delivers the stored callbacks.
 */
#include "platform/engine/routines/async_operation.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/engine_internal.h"

namespace engine {

void AsyncOperation::AddCompleted(Completed callback) {
  if (!callback) return;
  if (done_) {
    callback(*this);
    return;
  }
  completed_.push_back(std::move(callback));
}

void AsyncOperation::Finish() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  std::vector<Completed> callbacks;
  // The loop walks a local list. As done_ is already set, a callback that adds another has it
  // called at once instead of growing this list.
  callbacks.swap(completed_);
  for (auto& cb : callbacks) {
    try {
      cb(*this);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

void AsyncOperation::Run(const std::shared_ptr<AsyncOperation>& op) {
  if (!op || op->IsDone()) return;
  detail::EngineState& s = detail::Lifecycle::StateOf("Running an asynchronous operation");
  s.operations.push_back(op);
}

}  // namespace engine
