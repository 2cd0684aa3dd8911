#pragma once
// Promise: the system's single-threaded asynchronous result. Pending until its
// executor resolves it with a value or rejects it with a reason; success and
// error handlers chain onto it; an integer progress (0 to 100) flows down
// chains by each link's progress weight.
//
// Handlers never run inside the call that settles a promise or attaches a
// handler: a settled promise queues one entry on the promise loop
// (PromiseComp), which runs its handlers in registration order in its next
// drain on the main thread. Sync mode is the one exception: a handler attached
// in sync mode to an already settled promise runs inside Then.
//
// A promise is a yield instruction: a frame routine that awaits one resumes in
// the first frame in which it is no longer Pending.
//
// Promises are handled through std::shared_ptr (Promise::Ptr) and travel in a
// Value as host objects. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/value.h"
#include "platform/engine/routines/yield_instruction.h"

namespace Tarn::Task {

// The values of All, in task order.
class ValueArray : public engine::HostObject {
 public:
  ValueArray() = default;
  explicit ValueArray(std::vector<engine::Value> values) : values(std::move(values)) {}
  std::string ToString() const override { return "System.Object[]"; }
  std::vector<engine::Value> values;
};

namespace detail {
// Promises whose last owner is a promise being destroyed, waiting to be freed.
struct DyingPromises;
}  // namespace detail

class Promise final : public engine::YieldInstruction, public engine::HostObject {
 public:
  using Ptr = std::shared_ptr<Promise>;
  enum class State : int32_t { Pending = 0, Resolved = 1, Rejected = 2 };

  // The handle that settles a promise; the executor receives it.
  class PromiseResolver {
   public:
    PromiseResolver() = default;
    explicit PromiseResolver(Ptr promise) : _promise(std::move(promise)) {}
    // An empty resolver (default-made, never handed to an executor) throws a null-reference error.
    void Resolve(const engine::Value& value) const { Target().DoResolve(value, _promise); }
    void Reject(const engine::Value& reason) const { Target().DoReject(reason, _promise); }
    // Keeps the promise alive through the call: a listener may drop its last owner.
    void UpdateProgress(int32_t progress) const {
      Ptr keep = _promise;
      Target().UpdateProgress(progress);
    }
    const Ptr& promise() const { return _promise; }

   private:
    Promise& Target() const {
      if (!_promise) throw engine::NullReferenceError();
      return *_promise;
    }
    Ptr _promise;
  };

  using PromiseAction = std::function<void(PromiseResolver)>;
  using EventPromiseSuccess = std::function<engine::Value(engine::Value)>;
  using EventPromiseError = std::function<engine::Value(engine::Value)>;
  using ProgressUpdate = std::function<void(int32_t)>;
  using PromiseTask = std::function<Ptr()>;
  using PromiseProvider = std::function<Ptr(engine::Value)>;

  // Runs `action` with the resolver at once; a null action resolves with null.
  // An executor that throws is logged and rejects the promise with the error.
  static Ptr Create(const PromiseAction& action);
  static Ptr Create() { return Create(nullptr); }

  State state() const { return _state; }
  const engine::Value& result() const { return _result; }
  int32_t progress() const { return _progress; }
  // True exactly while Pending.
  bool KeepWaiting() override { return _state == State::Pending; }

  Ptr Then(EventPromiseSuccess onSuccess) { return ThenImpl(std::move(onSuccess), nullptr, 0, false); }
  Ptr Then(EventPromiseSuccess onSuccess, int32_t progressWeight) {
    return ThenImpl(std::move(onSuccess), nullptr, progressWeight, false);
  }
  Ptr Then(EventPromiseSuccess onSuccess, EventPromiseError onError) {
    return ThenImpl(std::move(onSuccess), &onError, 0, false);
  }
  Ptr Then(EventPromiseSuccess onSuccess, EventPromiseError onError, int32_t progressWeight) {
    return ThenImpl(std::move(onSuccess), &onError, progressWeight, false);
  }
  Ptr Then(EventPromiseSuccess onSuccess, EventPromiseError onError, int32_t progressWeight, bool syncMode) {
    return ThenImpl(std::move(onSuccess), &onError, progressWeight, syncMode);
  }
  Ptr Catch(EventPromiseError onError) { return ThenImpl(nullptr, &onError, 0, false); }

  // Appends a progress listener (the current progress is not replayed).
  Ptr OnProgress(ProgressUpdate update);

  static Ptr Resolve(const engine::Value& value);
  static Ptr Reject(const engine::Value& reason);
  // Resolves with null after `seconds` of scaled game time; progress follows the wait.
  static Ptr WaitSeconds(float seconds);
  // Settles like the first task to settle; Pending for ever with no tasks.
  static Ptr Race(const std::vector<PromiseTask>& taskes);
  // Runs the tasks one after another; resolves with the last value.
  static Ptr Sequence(const std::vector<PromiseTask>& taskes);
  static Ptr Sequence(const std::vector<PromiseTask>& taskes, const std::vector<float>* weights);
  static Ptr Sequence(const std::vector<PromiseTask>& taskes, const std::vector<float>& weights) {
    return Sequence(taskes, &weights);
  }
  // Asks the provider for the next promise with the previous value until it gives null.
  static Ptr Sequence(PromiseProvider promiseProvider);
  // Resolves with a ValueArray of the values in task order; the first rejection rejects.
  static Ptr All(const std::vector<PromiseTask>& tasks);

  std::string ToString() const override { return "Tarn.Task.Promise"; }

  // The promise inside a Value, or null.
  static Ptr From(const engine::Value& value) { return value.AsHost<Promise>(); }

  // Not for direct use: promises are made by Create and the combinators.
  struct Private {};
  explicit Promise(Private) noexcept {}
  ~Promise() override;

 private:
  // What a few links carry beside their target, on the heap (most links need none).
  struct LinkExtra {
    LinkExtra() noexcept {}
    EventPromiseError onError;  // Chain: the error callback
    ProgressUpdate update;      // Listener: the listener
    Ptr parent;                 // Follow: the parent whose progress is merged
  };
  // One registration on this promise, in registration order. Chain (from Then)
  // and Follow (a chained child following a promise its handler returned) carry
  // both callbacks and a progress relay; Adopt only callbacks; Listener only
  // progress. Entries stay for their progress relays after the callbacks ran.
  struct Link {
    enum class Kind : uint8_t { Chain, Follow, Adopt, Listener };
    // Made through these constructors only (clang takes a nested struct with member
    // initialisers as not default-constructible while the enclosing class is incomplete).
    Link(Kind kind, bool waiting, int32_t weight, Ptr target, std::unique_ptr<LinkExtra> extra) noexcept
        : kind(kind), waiting(waiting), weight(weight), target(std::move(target)), extra(std::move(extra)) {}
    // A chain link: waiting, with its callbacks.
    Link(bool syncMode, int32_t weight, const Ptr& target, EventPromiseSuccess&& onSuccess,
         std::unique_ptr<LinkExtra> extra) noexcept
        : kind(Kind::Chain),
          waiting(true),
          syncMode(syncMode),
          weight(weight),
          target(target),
          onSuccess(std::move(onSuccess)),
          extra(std::move(extra)) {}
    Kind kind = Kind::Chain;
    bool waiting = false;  // its callbacks have not run yet
    bool syncMode = false;
    int32_t weight = 0;
    Ptr target;  // Chain, Follow: the chained child; Adopt: the adopting promise
    EventPromiseSuccess onSuccess;
    std::unique_ptr<LinkExtra> extra;
  };

  // The links: the first one inline, the rest in the tail, which may move them when it grows.
  size_t LinkCount() const { return _linkCount; }
  Link& LinkAt(size_t i) { return i == 0 ? _head : (*_tail)[i - 1]; }
  template <class... Args>
  void AddLink(Args&&... args);
  template <class F>
  void ForEachLink(F&& f);
  // Detaches the links' targets and hands those this promise alone owns to `sink`.
  void HandOnLinks(detail::DyingPromises& sink);

  static Ptr MakePending();
  Ptr Self() { return std::static_pointer_cast<Promise>(shared_from_this()); }

  // `self`, when the caller holds this promise's pointer anyway, saves looking it up.
  void DoResolve(const engine::Value& value, Ptr self = nullptr);
  void DoResolve(engine::Value&& value, Ptr self = nullptr);
  template <class V>
  void ResolveWith(V&& value, Ptr&& self);
  // Resolves with a value known not to be a promise.
  template <class V>
  void ResolvePlain(V&& value, Ptr&& self);
  void DoReject(const engine::Value& err, Ptr self = nullptr);
  void UpdateProgress(int32_t progress);
  void NotifyProgress(int32_t progress);
  void QueueExecuteCallbacks(Ptr&& self);
  void QueueExecuteCallbacksIfCan();
  void ExecuteCallbacks();
  int32_t MergeProgress(int32_t progress, int32_t weight) const;
  Ptr ThenImpl(EventPromiseSuccess&& onSuccess, EventPromiseError* onError, int32_t progressWeight, bool syncMode);
  // Runs one chained child's handler (or passes the outcome through) and settles the child
  // with what it gives. `owner` is the child's pointer, read only after the handler ran.
  // `handler` is the success or the error callback as the outcome asks, null for none.
  template <class GetOwner>
  void RunChain(Promise* child, GetOwner&& owner, bool resolved, EventPromiseSuccess* handler, int32_t progressWeight,
                bool syncMode);
  template <class GetOwner>
  void ProcessCallbackResult(Promise* child, GetOwner&& owner, engine::Value&& res, int32_t progressWeight,
                             bool syncMode);
  void Settle(const Promise& from, Ptr self);
  // Whether waiting on `other` would make this promise wait on itself.
  bool WouldWaitOnItself(const Promise* other) const;
  void RejectCycle();

  // Laid out for the walks down a chain (progress, callbacks, freeing): what each step
  // reads sits in the promise's first two cache lines.
  State _state = State::Pending;
  int32_t _progress = 0;
  uint32_t _linkCount = 0;
  bool _isCallbacksQueued = false;
  uint32_t _nextCallback = 0;      // the first link whose callbacks may still be waiting
  uint32_t _waitingCallbacks = 0;  // links whose callbacks have not run yet
  // The promise this one waits on while Pending: its parent in a chain, or the promise it
  // follows or adopts (cleared when that one goes away).
  Promise* _waitingOn = nullptr;
  // The success and error callbacks (registered together) and the progress listeners.
  union {
    Link _head;  // made by the first AddLink
  };
  std::unique_ptr<std::vector<Link>> _tail;
  engine::Value _result;

  friend class PromiseComp;
};

}  // namespace Tarn::Task
