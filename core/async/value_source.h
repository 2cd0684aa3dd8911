#pragma once
// The value-source interface behind awaitable signals and pooled handles, and
// the awaiter that binds to one cycle of a source through its token.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/async/inline_function.h"
#include "platform/engine/base/errors.h"

namespace VK::Async::CompilerServices {

enum class SourceStatus : int32_t { Pending = 0, Succeeded = 1, Canceled = 2, Faulted = 3 };

// A continuation of a source: a small closure is kept without an allocation.
using SourceAction = InlineFunction<void(), 48>;

template <class T>
class IValueSource {
 public:
  virtual ~IValueSource() = default;
  virtual void OnComplete(SourceAction continuation) = 0;
  virtual T GetResult() = 0;
  virtual SourceStatus GetStatus() const = 0;
  virtual uint32_t Token() const = 0;

  // Registers `continuation` only while the source is still in cycle `token`
  // and Pending, as one step against a completion on another thread. False
  // when it registered nothing (and left `continuation` as it was); the
  // caller then goes on at once.
  virtual bool OnCompleteIfPending(uint32_t token, SourceAction&& continuation) {
    if (Token() != token || GetStatus() != SourceStatus::Pending) return false;
    OnComplete(std::move(continuation));
    return true;
  }
};

// Awaiter over one cycle of a source: every access after the source moved on
// to another cycle fails with "Token expired". Also a C++ awaiter, so
// `co_await signal.GetAwaiter()` suspends until the source completes; the
// coroutine then resumes on the completing thread, inside the completing call.
template <class T>
class SourceAwaiter {
 public:
  explicit SourceAwaiter(IValueSource<T>& source) : _source(&source), _token(source.Token()) {}

  bool IsCompleted() const {
    AssertToken();
    return _source->GetStatus() != SourceStatus::Pending;
  }
  T GetResult() const {
    AssertToken();
    return _source->GetResult();
  }
  // Registers the continuation of an await. The token and the status are
  // checked again together with the registration, so a completion on another
  // thread since IsCompleted was read runs the continuation here, at once,
  // instead of leaving it for a later cycle; a reset since then is "Token expired".
  void OnCompleted(SourceAction continuation) const {
    AssertToken();
    if (_source->OnCompleteIfPending(_token, std::move(continuation))) return;
    AssertToken();
    continuation();
  }
  void UnsafeOnCompleted(SourceAction continuation) const { OnCompleted(std::move(continuation)); }

  uint32_t Token() const { return _token; }

  bool await_ready() const { return IsCompleted(); }
  // A completion (or reset) between await_ready and here is seen under the
  // source's lock: the coroutine then does not suspend and reads the outcome.
  bool await_suspend(std::coroutine_handle<> handle) const {
    SourceAction resume = [handle] { handle.resume(); };
    return _source->OnCompleteIfPending(_token, std::move(resume));
  }
  T await_resume() const { return GetResult(); }

 private:
  void AssertToken() const {
    if (_source->Token() != _token) throw engine::InvalidOperationError("Token expired");
  }

  IValueSource<T>* _source;
  uint32_t _token;
};

}  // namespace VK::Async::CompilerServices
