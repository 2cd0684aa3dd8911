/*
 * Forwards handle calls to the driver behind them, builds composite tweens through their
 * factories, and lets coroutines wait for a run to end. For waiting, RequestRunSource hands out a
 * pooled source with a fresh token, OnCompleted stores suspended coroutines in it, and
 * CompleteRunSource resumes them and returns it to the pool. The token ties each call to one use
 * of a source, so a late call from an earlier use finds nothing pending. Sources share one static
 * registry, emptied on a class reset.
 */
#include "tween/async/tween_operation.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "tween/async/tween_composites.h"

namespace VK::TweenAsync {

namespace {
constexpr const char* kDisposed = "The operation has beed disposed. You should not use it anymore.";
}

// A zero length is handled apart to avoid dividing by zero: the value jumps from 0 to 1 on
// completion. Otherwise it is a plain ratio, not clamped here: time 0.5 of duration 2 gives 0.25.
float TweenOperation::normalizedTime() const {
  if (_duration == 0.0f) return isCompleted() ? 1.0f : 0.0f;
  return time() / _duration;
}

VK::Async::LitTask TweenOperation::Task() const {
  if (isCompleted()) return {};
  return _actionDriver->RunTask();
}

// An expired handle is ignored here, whereas set_autoRelease, Release and Restart throw for one.
// All four do nothing on a handle without a driver.
void TweenOperation::set_time(float value) const {
  if (!_actionDriver || isExpired()) return;
  _actionDriver->set_elapsedTime(value);
}

void TweenOperation::set_autoRelease(bool value) const {
  if (!_actionDriver) return;
  if (isExpired()) throw engine::InvalidOperationError(kDisposed);
  _actionDriver->set_autoRelease(value);
}

void TweenOperation::Release() const {
  if (!_actionDriver) return;
  if (isExpired()) throw engine::InvalidOperationError(kDisposed);
  _actionDriver->Release();
}

TweenOperation TweenOperation::Restart() const {
  if (!_actionDriver) return {};
  if (isExpired()) throw engine::InvalidOperationError("Tween has been disposed.");
  _actionDriver->Restart();
  // Callers keep this new handle in place of the old one, as TweenRepeat does with its source.
  return TweenOperation(_actionDriver);
}

// Children of 1 and 2 seconds make a sequence of 3 seconds but a parallel group of 2; an empty
// list gives length 0.
TweenOperation TweenOperation::Sequence(const std::vector<TweenOperation>& operations) {
  return TweenSequence::Composite(operations);
}
TweenOperation TweenOperation::Sequence(TweenOperation p1, TweenOperation p2) { return TweenSequence::Composite(p1, p2); }
TweenOperation TweenOperation::Sequence(TweenOperation p1, TweenOperation p2, TweenOperation p3) {
  return TweenSequence::Composite(p1, p2, p3);
}
TweenOperation TweenOperation::Sequence(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4) {
  return TweenSequence::Composite(p1, p2, p3, p4);
}
TweenOperation TweenOperation::Parallel(const std::vector<TweenOperation>& operations) {
  return TweenParallel::Composite(operations);
}
TweenOperation TweenOperation::Parallel(TweenOperation p1, TweenOperation p2) { return TweenParallel::Composite(p1, p2); }
TweenOperation TweenOperation::Parallel(TweenOperation p1, TweenOperation p2, TweenOperation p3) {
  return TweenParallel::Composite(p1, p2, p3);
}
TweenOperation TweenOperation::Parallel(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4) {
  return TweenParallel::Composite(p1, p2, p3, p4);
}
TweenOperation TweenOperation::Repeat(TweenOperation operation, int repeatCount) {
  return TweenRepeat::Create(operation, repeatCount);
}
TweenOperation TweenOperation::RepeatForever(TweenOperation operation) { return TweenRepeatForever::Create(operation); }
TweenOperation TweenOperation::Delay(float seconds) { return TweenUtility::DelayTween(seconds); }
TweenOperation TweenOperation::Callback(std::function<void()> callback) {
  return CallbacksFactory::Create(std::move(callback));
}

// ---- TweenSource ----

namespace {

struct SourceStatics {
  // Owns every source, idle or in use; the pool below only borrows pointers to the idle ones, so
  // both must be emptied together.
  std::vector<std::unique_ptr<TweenSource>> all;
  std::vector<TweenSource*> pool;
  VK::Async::CompilerServices::TokenAllocator tokens;
};

SourceStatics& Sources() {
  // Allocated once and never deleted, so it stays usable while other statics are destroyed at
  // exit.
  static SourceStatics* statics = new SourceStatics();
  return *statics;
}

}  // namespace

TweenSource* TweenSource::Request(ITweenActionDriver* driver) {
  // On a reset, awaiters still suspended are freed, never resumed.
  static const bool registered = [] {
    TweenTicker::RegisterClassReset([] {
      auto& s = Sources();
      for (auto& source : s.all) {
        if (source->_awaiter) std::exchange(source->_awaiter, nullptr).destroy();
        for (auto awaiter : std::exchange(source->_moreAwaiters, {})) awaiter.destroy();
      }
      s.pool.clear();
      s.all.clear();
      s.tokens = {};
    });
    return true;
  }();
  (void)registered;
  auto& s = Sources();
  TweenSource* source;
  if (s.pool.empty()) {
    s.all.push_back(std::make_unique<TweenSource>());
    source = s.all.back().get();
  } else {
    source = s.pool.back();
    s.pool.pop_back();
  }
  source->Initialize(driver, s.tokens.Next());
  return source;
}

namespace detail {
VK::Async::ILitTaskValueSource* RequestRunSource(ITweenActionDriver* driver, int16_t* token) {
  TweenSource* source = TweenSource::Request(driver);
  *token = source->Token();
  return source;
}
void CompleteRunSource(VK::Async::ILitTaskValueSource* source, int16_t token) {
  // The downcast relies on the source having come from RequestRunSource.
  static_cast<TweenSource*>(source)->Complete(token);
}
}  // namespace detail

int TweenSource::PoolCount() { return static_cast<int>(Sources().pool.size()); }

void TweenSource::Initialize(ITweenActionDriver* driver, int16_t token) {
  _driver = driver;
  _token = token;
  _completed = false;
  _awaiter = nullptr;
  _moreAwaiters.clear();
}

VK::Async::LitTaskStatus TweenSource::GetStatus(int16_t token) const {
  // A cycle that is over (this source moved on, or sits in its pool) has completed.
  if (token != _token || !_driver || _completed) return VK::Async::LitTaskStatus::Succeeded;
  return VK::Async::LitTaskStatus::Pending;
}

void TweenSource::OnCompleted(std::coroutine_handle<> continuation, int16_t token) {
  if (GetStatus(token) != VK::Async::LitTaskStatus::Pending) {
    // The run is already over, so the continuation runs inside this call instead of being stored
    // where nothing would resume it.
    continuation.resume();
    return;
  }
  if (_awaiter) {
    _moreAwaiters.push_back(continuation);
  } else {
    _awaiter = continuation;
  }
}

// There is no value to hand over, and the source is not recycled here; Complete does that.
void TweenSource::GetResult(int16_t) {}

void TweenSource::Complete(int16_t token) {
  if (token != _token || !_driver || _completed) return;
  // Set before resuming, so a coroutine that waits again on this token continues at once rather
  // than joining the list being walked.
  _completed = true;
  // An awaiter resumed now finds the cycle over and suspends on nothing here.
  if (auto awaiter = std::exchange(_awaiter, nullptr)) awaiter.resume();
  for (size_t i = 0; i < _moreAwaiters.size(); ++i) _moreAwaiters[i].resume();
  _moreAwaiters.clear();
  // Comes last: had the source been pooled earlier, a resumed coroutine could request it and
  // Initialize would clear the waiters still to be resumed.
  ReturnToPool();
}

void TweenSource::ReturnToPool() {
  // A null driver marks the source as idle. The token stays, so with token 7 a second Complete(7)
  // returns early and GetStatus(7) still reports success, before and after the next Request.
  _driver = nullptr;
  _completed = false;
  Sources().pool.push_back(this);
}

}  // namespace VK::TweenAsync
