#pragma once
// Timers behind Delay. The default is one background thread shared by the
// process; tests install a ManualTimer and move its time by hand.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/async/inline_function.h"
#include "core/async/task.h"

namespace VK::Async {

class ITimer {
 public:
  // A small callback is kept in place: scheduling it allocates nothing.
  using Callback = InlineFunction<void(), 48>;
  virtual ~ITimer() = default;
  // Calls `callback` once, `delay` from now, on the timer's own thread (or, for
  // a manual timer, on the thread that advances it).
  virtual void Schedule(std::chrono::milliseconds delay, Callback callback) = 0;
};

// Callbacks on one background thread, in due order (scheduling order for equal times).
class ThreadTimer : public ITimer {
 public:
  ThreadTimer() = default;
  ~ThreadTimer() override;  // stops the thread; callbacks not yet due are dropped
  void Schedule(std::chrono::milliseconds delay, Callback callback) override;

 private:
  struct Entry {
    std::chrono::steady_clock::time_point due;
    uint64_t seq;
    Callback callback;
  };
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Entry> heap_;
  uint64_t next_seq_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

// Time moves only through Advance, which runs the callbacks that fall due on
// the calling thread, in due order.
class ManualTimer : public ITimer {
 public:
  void Schedule(std::chrono::milliseconds delay, Callback callback) override;
  // Moves the time forward and runs what became due (also what those callbacks schedule within the span).
  void Advance(std::chrono::milliseconds span);
  std::chrono::milliseconds Now() const;
  size_t PendingCount() const;

 private:
  struct Entry {
    std::chrono::milliseconds due;
    uint64_t seq;
    Callback callback;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::chrono::milliseconds now_{0};
  uint64_t next_seq_ = 0;
};

// The timer Delay uses when given none.
ITimer& DefaultTimer();
// Installs `timer` as the default (null: the process-wide thread timer again).
void SetDefaultTimer(ITimer* timer);

// A task that completes `delay` from now on `timer` (the default timer when
// null). 0 completes at once; -1 never completes; other negative delays throw.
Task<void> Delay(std::chrono::milliseconds delay, ITimer* timer = nullptr);
inline Task<void> Delay(int milliseconds, ITimer* timer = nullptr) {
  return Delay(std::chrono::milliseconds(milliseconds), timer);
}

}  // namespace VK::Async
