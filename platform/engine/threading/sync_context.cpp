#include "platform/engine/threading/sync_context.h"

#include <atomic>

#include "platform/engine/diagnostics/log_console.h"

namespace engine {

namespace {
std::atomic<SyncContext*> g_current{nullptr};
}

SyncContext::SyncContext() : main_thread_(std::this_thread::get_id()) {}

SyncContext::~SyncContext() {
  SyncContext* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

void SyncContext::Post(Work work) {
  if (!work) return;
  if (IsMainThread()) {
    drain_list_.push_back(std::move(work));
    return;
  }
  std::lock_guard lock(inbox_mutex_);
  inbox_.push_back(std::move(work));
}

int SyncContext::Drain() {
  if (draining_) return 0;
  draining_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{draining_};

  {
    std::lock_guard lock(inbox_mutex_);
    inbox_.swap(taken_);
  }
  for (auto& w : taken_) drain_list_.push_back(std::move(w));
  taken_.clear();  // keeps its capacity for the next drain

  int ran = 0;
  // By index: work posted meanwhile appends to the list and runs in this drain.
  while (drain_next_ < drain_list_.size()) {
    Work w = std::move(drain_list_[drain_next_]);
    ++drain_next_;
    ++ran;
    try {
      w();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogMessage(LogType::Exception, "System.Exception: Exception of type 'System.Exception' was thrown.");
    }
  }
  drain_list_.clear();  // keeps its capacity: no allocation in a steady frame
  drain_next_ = 0;
  return ran;
}

size_t SyncContext::PendingCount() const {
  std::lock_guard lock(inbox_mutex_);
  return inbox_.size() + (IsMainThread() ? drain_list_.size() - drain_next_ : 0);
}

SyncContext* SyncContext::Current() { return g_current.load(); }
void SyncContext::SetCurrent(SyncContext* context) { g_current.store(context); }

}  // namespace engine
