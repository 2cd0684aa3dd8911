#pragma once
// Records, before the first scene loads, the main thread's synchronization
// context and thread id, for awaiting code that must get back to the main
// thread: `co_await VK::Async::TarnThread();` continues on the main thread
// (at once when already there, else in the context's next drain).

#include <coroutine>
#include <memory>

#include "core/async/task.h"
#include "platform/engine/threading/sync_context.h"

namespace VK::Async::CompilerServices {

class TarnThreadContextCapture {
 public:
  // Start-up hook (before the first scene, on the main thread).
  static void Launch();
  // The captured context (for the main thread); FieldAccessError before Launch.
  static engine::SyncContext* Context();
  // Posts to the captured context from any thread; false (work dropped) once
  // it is gone. FieldAccessError before Launch.
  static bool Post(engine::SyncContext::Work work);
  // Whether the calling thread is the captured main thread; FieldAccessError before Launch.
  static bool IsTarnThread();
  static bool Initialized();

 private:
  static void AssertInitialized();
};

}  // namespace VK::Async::CompilerServices

namespace VK::Async {

struct TarnThreadAwaiter {
  bool await_ready() const { return CompilerServices::TarnThreadContextCapture::IsTarnThread(); }
  void await_suspend(std::coroutine_handle<> handle) const {
    // The closure owns the frame: dropped unrun, it frees it.
    CompilerServices::TarnThreadContextCapture::Post(
        [resume = detail::MainThreadResume(handle)]() mutable { resume.Run(); });
  }
  void await_resume() const {}
};

// Switches the awaiting coroutine to the main thread.
inline TarnThreadAwaiter TarnThread() { return {}; }

}  // namespace VK::Async
