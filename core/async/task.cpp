#include "core/async/task.h"

#include <memory>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/threading/sync_context.h"

namespace VK::Async::detail {

bool OnMainThread() {
  engine::SyncContext* context = engine::SyncContext::Current();
  return context && context->IsMainThread();
}

void PostToMainThread(std::coroutine_handle<> handle) {
  engine::SyncContext::Poster poster = engine::SyncContext::CurrentPoster();
  if (!poster) {
    handle.destroy();
    return;
  }
  // The closure owns the frame: dropped unrun (the context went away), it frees it.
  poster.Post([resume = MainThreadResume(handle)]() mutable { resume.Run(); });
}

void LogDetachedFault(const std::exception_ptr& error) { engine::Debug::LogException(error); }

}  // namespace VK::Async::detail
