#include "platform/engine/threading/sync_context.h"

#include <atomic>

#include "platform/engine/diagnostics/log_console.h"

namespace engine {

// What posts reach: shared with Posters, so it outlives the context for them.
struct SyncContext::Core {
  std::atomic<std::thread::id> main_thread{std::this_thread::get_id()};
  std::mutex inbox_mutex;
  std::vector<Work> inbox;  // posts from other threads
  std::atomic<bool> closed{false};  // the context is gone; set under inbox_mutex
  std::vector<Work> drain_list;  // posts from the main thread; main thread only
  size_t drain_next = 0;         // next entry of drain_list to run

  bool OnMainThread() const { return std::this_thread::get_id() == main_thread.load(std::memory_order_relaxed); }

  bool Post(Work work) {
    if (!work) return false;
    if (OnMainThread()) {
      // The main thread destroys the context, so it cannot be closing meanwhile.
      if (closed.load(std::memory_order_relaxed)) return false;
      drain_list.push_back(std::move(work));
      return true;
    }
    std::lock_guard lock(inbox_mutex);
    if (closed.load(std::memory_order_relaxed)) return false;
    inbox.push_back(std::move(work));
    return true;
  }
};

namespace {
std::mutex g_current_mutex;
SyncContext* g_current = nullptr;
}  // namespace

bool SyncContext::Poster::Post(Work work) const { return core_ && core_->Post(std::move(work)); }

SyncContext::SyncContext() : core_(std::make_shared<Core>()) {}

SyncContext::~SyncContext() {
  {
    std::lock_guard lock(g_current_mutex);
    if (g_current == this) g_current = nullptr;
  }
  std::vector<Work> dropped;
  {
    std::lock_guard lock(core_->inbox_mutex);
    core_->closed = true;
    dropped.swap(core_->inbox);
  }
  // `dropped` and the drain list free what they captured here, outside the lock.
}

void SyncContext::Post(Work work) { core_->Post(std::move(work)); }

bool SyncContext::IsMainThread() const { return core_->OnMainThread(); }
std::thread::id SyncContext::MainThreadId() const { return core_->main_thread.load(); }
void SyncContext::BindToCurrentThread() { core_->main_thread.store(std::this_thread::get_id()); }

int SyncContext::Drain() {
  if (draining_) return 0;
  if (!IsMainThread()) {
    Debug::LogError("SyncContext.Drain was called off the main thread; the work stays queued for the main thread.");
    return 0;
  }
  draining_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{draining_};

  Core& c = *core_;
  {
    std::lock_guard lock(c.inbox_mutex);
    c.inbox.swap(taken_);
  }
  for (auto& w : taken_) c.drain_list.push_back(std::move(w));
  taken_.clear();  // keeps its capacity for the next drain

  int ran = 0;
  // By index: work posted meanwhile appends to the list and runs in this drain.
  while (c.drain_next < c.drain_list.size()) {
    Work w = std::move(c.drain_list[c.drain_next]);
    ++c.drain_next;
    ++ran;
    try {
      w();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogMessage(LogType::Exception, "System.Exception: Exception of type 'System.Exception' was thrown.");
    }
  }
  c.drain_list.clear();  // keeps its capacity: no allocation in a steady frame
  c.drain_next = 0;
  return ran;
}

size_t SyncContext::PendingCount() const {
  std::lock_guard lock(core_->inbox_mutex);
  return core_->inbox.size() + (IsMainThread() ? core_->drain_list.size() - core_->drain_next : 0);
}

SyncContext* SyncContext::Current() {
  std::lock_guard lock(g_current_mutex);
  return g_current;
}

void SyncContext::SetCurrent(SyncContext* context) {
  std::lock_guard lock(g_current_mutex);
  g_current = context;
}

SyncContext::Poster SyncContext::CurrentPoster() {
  std::lock_guard lock(g_current_mutex);
  return g_current ? g_current->GetPoster() : Poster();
}

bool SyncContext::PostToCurrent(Work work) { return CurrentPoster().Post(std::move(work)); }

}  // namespace engine
