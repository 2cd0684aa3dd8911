#pragma once
// LitTask: the light task value that pooled handles return, a value source
// plus the 16-bit token of the cycle it stands for. Awaiting a LitTask
// (`co_await task;`) asks the source about that cycle; the empty task is
// complete at once. A pooled source says how it resumes its awaiter and when
// it goes back to its pool.

#include <coroutine>
#include <cstdint>

namespace VK::Async {

enum class LitTaskStatus : int32_t { Pending = 0, Succeeded = 1, Canceled = 2, Faulted = 3 };

class ILitTaskValueSourceBase {
 public:
  virtual ~ILitTaskValueSourceBase() = default;
  // The state of cycle `token`.
  virtual LitTaskStatus GetStatus(int16_t token) const = 0;
  // Resumes `continuation` once cycle `token` has completed.
  virtual void OnCompleted(std::coroutine_handle<> continuation, int16_t token) = 0;
  // The outcome of cycle `token`: returns, or raises its fault or cancellation.
  virtual void GetResult(int16_t token) = 0;
};

class ILitTaskValueSource : public ILitTaskValueSourceBase {};

// Diagnostics marker of pooled asynchronous objects.
class ITracableObject {
 public:
  virtual ~ITracableObject() = default;
};

struct LitTask {
  LitTask() = default;
  LitTask(ILitTaskValueSource* valueSource, int16_t token) : _valueSource(valueSource), _token(token) {}

  ILitTaskValueSource* ValueSource() const { return _valueSource; }
  int16_t Token() const { return _token; }
  bool operator==(const LitTask&) const = default;

  LitTaskStatus Status() const { return _valueSource ? _valueSource->GetStatus(_token) : LitTaskStatus::Succeeded; }
  bool IsCompleted() const { return Status() != LitTaskStatus::Pending; }

  struct Awaiter {
    ILitTaskValueSource* source;
    int16_t token;
    bool await_ready() const { return !source || source->GetStatus(token) != LitTaskStatus::Pending; }
    void await_suspend(std::coroutine_handle<> handle) const { source->OnCompleted(handle, token); }
    void await_resume() const {
      if (source) source->GetResult(token);
    }
  };
  Awaiter operator co_await() const { return Awaiter{_valueSource, _token}; }

  ILitTaskValueSource* _valueSource = nullptr;  // pooled by its owner, never freed while handles exist
  int16_t _token = 0;                           // 0: the empty (released) task
};

}  // namespace VK::Async
