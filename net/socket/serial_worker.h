#pragma once
// SerialWorker: one thread that runs posted jobs one at a time, in posting
// order. The transports run their blocking socket calls on such threads, so a
// connection has at most one read and one write in flight and writes leave in
// the order they were issued.
//
// A job of up to Job's inline size is kept without an allocation, and the two
// job lists keep their capacity, so steady traffic allocates nothing here.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/async/inline_function.h"

namespace NetEngine::Sockets {

class SerialWorker {
 public:
  using Job = VK::Async::InlineFunction<void(), 64>;

  SerialWorker() = default;
  // Stops the thread once the jobs already queued have run (the owner makes
  // them end quickly by closing what they wait on); later posts are refused.
  // A job may destroy its own worker (the last owner of a connection can let
  // go on the connection's thread): the thread then ends on its own.
  ~SerialWorker() { Stop(); }
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues a job; the thread starts with the first one. False once stopped.
  bool Post(Job job) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopped) return false;
    shared_->jobs.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([s = shared_] { Loop(*s); });
    shared_->wake.notify_one();
    return true;
  }

  void Stop() {
    std::thread t;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stopped = true;
      shared_->wake.notify_one();
      t = std::move(thread_);
    }
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    else if (t.joinable()) t.detach();
  }

 private:
  // What the thread uses: it holds its own reference, so it outlives the worker.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> jobs;
    bool stopped = false;
  };

  // Takes the queued jobs in one go and runs them outside the lock, in order;
  // each job's captures are freed before the next one runs.
  static void Loop(Shared& s) {
    std::vector<Job> batch;
    std::unique_lock lock(s.mutex);
    for (;;) {
      s.wake.wait(lock, [&] { return s.stopped || !s.jobs.empty(); });
      if (s.jobs.empty()) return;  // stopped, nothing left
      batch.swap(s.jobs);
      lock.unlock();
      for (Job& job : batch) {
        job();
        job.Reset();
      }
      batch.clear();  // keeps its capacity
      lock.lock();
    }
  }

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

}  // namespace NetEngine::Sockets
