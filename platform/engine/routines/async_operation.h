#pragma once
// An operation that completes over several frames (a scene or asset load).
// The engine advances every running operation once per frame, in the
// asynchronous-operations phase; a routine may await it like any yield
// instruction. Completion callbacks run once, on the main thread, when the
// operation finishes (at once for a callback added after that).

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/routines/yield_instruction.h"

namespace engine {

class AsyncOperation : public YieldInstruction, public HostObject {
 public:
  using Completed = std::function<void(AsyncOperation&)>;

  AsyncOperation() = default;
  ~AsyncOperation() override = default;

  bool IsDone() const { return done_; }
  // 0..1; 1 once done.
  float Progress() const { return progress_; }
  int Priority() const { return priority_; }
  void SetPriority(int p) { priority_ = p; }
  // Operations that can hold their last step (a scene activation) wait while this is false.
  bool AllowSceneActivation() const { return allow_activation_; }
  void SetAllowSceneActivation(bool allow) { allow_activation_ = allow; }

  void AddCompleted(Completed callback);

  bool KeepWaiting() override { return !done_; }

  // Hands the operation to the current Engine, which calls Step() once per frame until it is done.
  static void Run(const std::shared_ptr<AsyncOperation>& op);

  // One frame of work; call Finish() when done. The base finishes at its first step.
  virtual void Step() { Finish(); }

  // Marks the operation done (progress 1) and runs the completion callbacks.
  // An exception from a callback is logged and the others still run.
  void Finish();
  void SetProgress(float p) { progress_ = p; }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  int priority_ = 0;
  bool allow_activation_ = true;
  std::vector<Completed> completed_;
};

}  // namespace engine
