/*
 * Launch stores the calling thread's context, poster and id in process-wide variables, and the
 * other methods read them from whichever thread they are called on. All but Initialized throw
 * until Launch has run, and again after an engine reset.
 */
#include "core/async/tarn_thread_context_capture.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/async/async_errors.h"
#include "platform/engine/engine.h"

namespace VK::Async::CompilerServices {

namespace {
std::atomic<engine::SyncContext*> g_context{nullptr};
std::atomic<std::thread::id> g_thread_id{};
std::atomic<bool> g_initialized{false};
std::mutex g_poster_mutex;
engine::SyncContext::Poster g_poster;  // under g_poster_mutex

void SetPoster(engine::SyncContext::Poster poster) {
  std::lock_guard lock(g_poster_mutex);
  g_poster = std::move(poster);
}
}  // namespace

void TarnThreadContextCapture::Launch() {
  // The static initializer registers the reset callback once, however often Launch runs; the
  // captures below are renewed on each call.
  static const bool registered = [] {
    engine::RegisterReset([] {
      g_initialized = false;
      g_context = nullptr;
      SetPoster({});
      g_thread_id = std::thread::id();
    });
    return true;
  }();
  (void)registered;
  g_context = engine::SyncContext::Current();
  SetPoster(engine::SyncContext::CurrentPoster());
  g_thread_id = std::this_thread::get_id();
  // Set last, so a thread that reads true also sees the context, poster and id stored before it.
  // The reset lowers it first for the same reason.
  g_initialized = true;
}

bool TarnThreadContextCapture::Initialized() { return g_initialized; }

void TarnThreadContextCapture::AssertInitialized() {
  if (!g_initialized) {
    throw FieldAccessError(
        "TarnThreadContextCapture has not been initialized. Please call TarnThreadContextCapture.Initialize in "
        "TarnThread first before you use await TarnThread()");
  }
}

engine::SyncContext* TarnThreadContextCapture::Context() {
  AssertInitialized();
  return g_context;
}

bool TarnThreadContextCapture::Post(engine::SyncContext::Work work) {
  AssertInitialized();
  engine::SyncContext::Poster poster;
  {
    std::lock_guard lock(g_poster_mutex);
    // Copied under the lock so that Post runs without holding it and a concurrent SetPoster cannot
    // change the object in use.
    poster = g_poster;
  }
  return poster.Post(std::move(work));
}

bool TarnThreadContextCapture::IsTarnThread() {
  AssertInitialized();
  return g_thread_id.load() == std::this_thread::get_id();
}

}  // namespace VK::Async::CompilerServices
