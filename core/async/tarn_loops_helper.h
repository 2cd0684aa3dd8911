#pragma once
// The light-task loop: a component on the scene object "LitTaskLoops", made
// before the first scene loads, that drains a class-wide once-queue in the
// late-update phase. Actions queued during the drain run in the same drain;
// an exception is logged and the drain goes on. Main thread only.

#include <exception>
#include <functional>

#include "platform/engine/objects/component.h"

namespace VK::Async::Utilities {

class TarnLoopsHelper : public engine::Behaviour {
 public:
  // Start-up hook (before the first scene): makes "LitTaskLoops".
  static void AppLaunch();
  static void OnceUpdate(std::function<void()> update);
  // Logs a fault that has no awaiter.
  static void ThrowAsync(const std::exception_ptr& exception);
  static void ThrowAsync(const std::exception& exception);

  static TarnLoopsHelper* Instance();
  static size_t PendingCount();

  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace VK::Async::Utilities
