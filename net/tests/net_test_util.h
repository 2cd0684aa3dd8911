#pragma once
// Helpers of the transport tests: await a task by ticking the engine while the
// network works on its own threads, bounded in real time.

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "core/async/task.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/testing/engine_fixture.h"

namespace net_test {

class NetFixture : public engine::testing::EngineFixture {
 public:
  // Ticks until the task completes (at most limit_ms of real time); true when it did.
  template <class T>
  bool Settle(const VK::Async::Task<T>& task, int limit_ms = 5000) {
    return Until([&] { return task.IsCompleted(); }, limit_ms);
  }
  template <class P>
  bool Until(P&& done, int limit_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Tick();
    return true;
  }
  template <class T>
  T Await(const VK::Async::Task<T>& task, int limit_ms = 5000) {
    EXPECT_TRUE(Settle(task, limit_ms)) << "task did not complete in time";
    return task.Result();
  }
};

// The message of the error a completed task failed with ("" when it did not fail).
template <class T>
std::string ErrorText(const VK::Async::Task<T>& task) {
  if (!task.IsCompleted() || !task.Exception()) return "";
  try {
    std::rethrow_exception(task.Exception());
  } catch (const std::exception& e) {
    return e.what();
  }
}

template <class E, class T>
bool FailedWith(const VK::Async::Task<T>& task) {
  if (!task.IsCompleted() || !task.Exception()) return false;
  try {
    std::rethrow_exception(task.Exception());
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

template <class T>
int SocketCode(const VK::Async::Task<T>& task) {
  if (!task.IsCompleted() || !task.Exception()) return 0;
  try {
    std::rethrow_exception(task.Exception());
  } catch (const TKCP::SocketError& e) {
    return e.ErrorCode();
  } catch (...) {
    return -2;
  }
}

}  // namespace net_test
