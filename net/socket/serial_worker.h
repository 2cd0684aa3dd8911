#pragma once
// SerialWorker: one thread that runs posted jobs one at a time, in posting
// order. The transports run their blocking socket calls on such threads, so a
// connection has at most one read and one write in flight and writes leave in
// the order they were issued.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace NetEngine::Sockets {

class SerialWorker {
 public:
  SerialWorker() = default;
  // Stops the thread once the jobs already queued have run (the owner makes
  // them end quickly by closing what they wait on); later posts are refused.
  ~SerialWorker() { Stop(); }
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues a job; the thread starts with the first one. False once stopped.
  bool Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_one();
    return true;
  }

  void Stop() {
    std::thread t;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      wake_.notify_one();
      t = std::move(thread_);
    }
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    else if (t.joinable()) t.detach();
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopped, nothing left
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace NetEngine::Sockets
