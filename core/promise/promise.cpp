#include "core/promise/promise.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "core/promise/block_pool.h"
#include "core/promise/promise_comp.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/base/saturate.h"
#include "platform/engine/diagnostics/log_console.h"

namespace Tarn::Task {

using engine::Value;

namespace {

Value CurrentError() { return Value::FromError(std::current_exception()); }

void LogMissingCatch(const Value& reason) {
  engine::Debug::LogError(engine::Format("Missing Catch for error:{0}", reason.ToString()));
}

}  // namespace

namespace {
// Promises whose last owner is a promise being destroyed: the outermost
// destructor frees them one after another instead of nesting, so freeing a
// long chain does not nest as deep as the chain is long. A chain hands on one
// promise at a time, which waits in `next`; more go to `more`.
thread_local detail::DyingPromises* t_dying = nullptr;
}  // namespace

struct detail::DyingPromises {
  Promise::Ptr next;
  std::vector<Promise::Ptr> more;
};

template <class... Args>
void Promise::AddLink(Args&&... args) {
  if (_linkCount == 0) {
    new (&_head) Link(std::forward<Args>(args)...);
  } else {
    if (!_tail) _tail = std::make_unique<std::vector<Link>>();
    _tail->emplace_back(std::forward<Args>(args)...);
  }
  ++_linkCount;
}

template <class F>
void Promise::ForEachLink(F&& f) {
  if (_linkCount == 0) return;
  f(_head);
  if (_tail) {
    for (Link& l : *_tail) f(l);
  }
}

[[gnu::always_inline]] inline void Promise::HandOnLinks(detail::DyingPromises& sink) {
  ForEachLink([this, &sink](Link& l) {
    if (!l.target) return;
    // Whoever still waits on this promise (a chained child, a follower, an adopter) stops pointing at it.
    if (l.kind != Link::Kind::Listener && l.target->_waitingOn == this) {
      l.target->_waitingOn = nullptr;
    }
    if (l.target.use_count() == 1) {
      if (!sink.next) {
        sink.next = std::move(l.target);
      } else {
        sink.more.push_back(std::move(l.target));
      }
    }
  });
  if (_linkCount != 0) _head.~Link();
}

Promise::~Promise() {
  if (t_dying) {
    HandOnLinks(*t_dying);  // the outermost destructor frees them
    return;
  }
  detail::DyingPromises local;
  HandOnLinks(local);
  if (!local.next) return;
  t_dying = &local;
  for (;;) {
    Ptr last = std::move(local.next);
    if (!last) {
      if (local.more.empty()) break;
      last = std::move(local.more.back());
      local.more.pop_back();
    }
    last.reset();  // may hand on its own children
  }
  t_dying = nullptr;
}

// With its count block (16 bytes), a promise fills three cache lines of the block pool.
static_assert(sizeof(Promise) <= 176, "a promise outgrew its 192-byte block");

Promise::Ptr Promise::MakePending() {
  return std::allocate_shared<Promise>(detail::BlockAllocator<Promise>(), Private{});
}

Promise::Ptr Promise::Create(const PromiseAction& action) {
  Ptr promise = MakePending();
  PromiseResolver resolver(promise);
  if (!action) {
    resolver.Resolve(Value());
    return promise;
  }
  try {
    action(resolver);
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    promise->DoReject(CurrentError());
  }
  return promise;
}

// ---- settling ----

[[gnu::always_inline]] inline void Promise::QueueExecuteCallbacks(Ptr&& self) {
  _isCallbacksQueued = true;
  if (!self) self = Self();
  PromiseComp::QueuePromise(std::move(self));
}

bool Promise::WouldWaitOnItself(const Promise* other) const {
  // Walk what `other` waits on; the chain is short and ends at a promise that waits on nothing.
  for (const Promise* p = other; p; p = p->_waitingOn) {
    if (p == this) return true;
  }
  return false;
}

void Promise::RejectCycle() {
  DoReject(Value::FromError(std::make_exception_ptr(
      engine::InvalidOperationError("A promise cannot be resolved with itself or with a promise that waits on it."))));
}

void Promise::DoResolve(const Value& value, Ptr self) { ResolveWith(value, std::move(self)); }
void Promise::DoResolve(Value&& value, Ptr self) { ResolveWith(std::move(value), std::move(self)); }

template <class V>
void Promise::ResolveWith(V&& value, Ptr&& self) {
  if (_state != State::Pending) {
    engine::Debug::LogWarning("Only pending promise can be resolved.");
    return;
  }
  if (value.Kind() == engine::ValueKind::Host) {
    if (Ptr other = From(value)) {
      if (WouldWaitOnItself(other.get())) {
        RejectCycle();
        return;
      }
      // Adopt: stay Pending until the other promise's handlers run; its progress is not followed.
      _waitingOn = other.get();
      other->AddLink(Link::Kind::Adopt, true, 0, self ? std::move(self) : Self(), nullptr);
      ++other->_waitingCallbacks;
      other->QueueExecuteCallbacksIfCan();
      return;
    }
  }
  ResolvePlain(std::forward<V>(value), std::move(self));
}

template <class V>
[[gnu::always_inline]] inline void Promise::ResolvePlain(V&& value, Ptr&& self) {
  if (_state != State::Pending) {
    engine::Debug::LogWarning("Only pending promise can be resolved.");
    return;
  }
  _state = State::Resolved;
  if (_result.Kind() == engine::ValueKind::Null) {
    // A pending promise holds null: the value is made in its place (null needs no destructor).
    std::construct_at(&_result, std::forward<V>(value));
  } else {
    _result = std::forward<V>(value);
  }
  _waitingOn = nullptr;
  if (_progress != 100) {
    _progress = 100;
    NotifyProgress(100);
  }
  QueueExecuteCallbacks(std::move(self));
}

void Promise::DoReject(const Value& err, Ptr self) {
  if (_state != State::Pending) {
    engine::Debug::LogWarning("Only pending promise can be rejected");
    return;
  }
  _state = State::Rejected;
  _result = err;
  _waitingOn = nullptr;
  QueueExecuteCallbacks(std::move(self));
}

void Promise::Settle(const Promise& from, Ptr self) {
  if (from._state == State::Resolved) {
    DoResolve(from._result, std::move(self));
  } else {
    DoReject(from._result, std::move(self));
  }
}

// ---- queueing and executing ----

void Promise::QueueExecuteCallbacksIfCan() {
  if (_state != State::Pending && !_isCallbacksQueued) QueueExecuteCallbacks(nullptr);
}

void Promise::ExecuteCallbacks() {
  _isCallbacksQueued = false;
  if (_state == State::Pending) return;
  const bool resolved = _state == State::Resolved;
  if (!resolved && _waitingCallbacks == 0) {
    LogMissingCatch(_result);
    return;
  }
  // First registered first; callbacks registered meanwhile run in this loop.
  while (_nextCallback < _linkCount) {
    const uint32_t index = _nextCallback++;
    Link& l = LinkAt(index);
    if (!l.waiting) continue;
    l.waiting = false;
    --_waitingCallbacks;
    switch (l.kind) {
      case Link::Kind::Chain: {
        if (index == 0) {
          // The first link sits in this promise and never moves (the queue entry that runs
          // this keeps the promise alive): its callbacks run in place and are freed after.
          EventPromiseSuccess* handler = resolved ? (l.onSuccess ? &l.onSuccess : nullptr)
                                                  : (l.extra && l.extra->onError ? &l.extra->onError : nullptr);
          RunChain(
              l.target.get(), [this] { return _head.target; }, resolved, handler, l.weight, l.syncMode);
          _head.onSuccess = nullptr;
          _head.extra.reset();
          break;
        }
        // The callbacks leave the list before the call: the list may grow (and move) while
        // one runs. The child stays in its link (links are never removed while this promise
        // lives), so it is read back by index.
        EventPromiseSuccess onSuccess = std::move(l.onSuccess);
        std::unique_ptr<LinkExtra> extra = std::move(l.extra);
        EventPromiseSuccess* handler =
            resolved ? (onSuccess ? &onSuccess : nullptr) : (extra && extra->onError ? &extra->onError : nullptr);
        RunChain(
            l.target.get(), [this, index] { return LinkAt(index).target; }, resolved, handler, l.weight, l.syncMode);
        break;
      }
      case Link::Kind::Follow:
      case Link::Kind::Adopt: {
        // The internal handlers of a followed or adopted promise settle their target.
        Ptr target = l.kind == Link::Kind::Adopt ? std::move(l.target) : l.target;
        try {
          Promise* t = target.get();
          t->Settle(*this, std::move(target));
        } catch (...) {
          LogMissingCatch(CurrentError());
        }
        break;
      }
      case Link::Kind::Listener:
        break;
    }
  }
}

// ---- chaining ----

Promise::Ptr Promise::ThenImpl(EventPromiseSuccess&& onSuccess, EventPromiseError* onError, int32_t progressWeight,
                               bool syncMode) {
  Ptr child = MakePending();
  // The child's executor; its failures are handled like any executor's.
  try {
    if (syncMode && _state != State::Pending) {
      EventPromiseSuccess success = std::move(onSuccess);
      EventPromiseError error = onError ? std::move(*onError) : nullptr;
      const bool resolved = _state == State::Resolved;
      EventPromiseSuccess& handler = resolved ? success : error;
      RunChain(
          child.get(), [&child] { return child; }, resolved, handler ? &handler : nullptr, progressWeight, syncMode);
    } else {
      // The progress relay to the child, and the two callbacks.
      // The child waits on this promise until its callbacks run: resolving this promise with the
      // child (or with anything that waits on the child) is then seen as the cycle it is.
      child->_waitingOn = this;
      std::unique_ptr<LinkExtra> extra;  // most links have no error callback
      if (onError && *onError) {
        extra = std::make_unique<LinkExtra>();
        extra->onError = std::move(*onError);
      }
      AddLink(syncMode, progressWeight, child, std::move(onSuccess), std::move(extra));
      ++_waitingCallbacks;
      QueueExecuteCallbacksIfCan();
    }
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    child->DoReject(CurrentError());
  }
  return child;
}

template <class GetOwner>
void Promise::RunChain(Promise* child, GetOwner&& owner, bool resolved, EventPromiseSuccess* handler,
                       int32_t progressWeight, bool syncMode) {
  if (!handler) {
    // Pass-through of the outcome.
    if (resolved) {
      child->DoResolve(_result, owner());
    } else {
      child->DoReject(_result, owner());
    }
    return;
  }
  try {
    Value res = (*handler)(_result);
    ProcessCallbackResult(child, owner, std::move(res), progressWeight, syncMode);
  } catch (...) {
    child->DoReject(CurrentError());
  }
}

template <class GetOwner>
void Promise::ProcessCallbackResult(Promise* child, GetOwner&& owner, Value&& res, int32_t progressWeight,
                                    bool syncMode) {
  Ptr returned = res.Kind() == engine::ValueKind::Host ? From(res) : nullptr;
  if (!returned) {
    child->ResolvePlain(std::move(res), owner());
    return;
  }
  if (syncMode && returned->_state != State::Pending) {
    child->Settle(*returned, owner());
    return;
  }
  if (child->WouldWaitOnItself(returned.get())) {
    child->RejectCycle();
    return;
  }
  child->_waitingOn = returned.get();
  auto extra = std::make_unique<LinkExtra>();
  extra->parent = Self();
  returned->AddLink(Link::Kind::Follow, true, progressWeight, owner(), std::move(extra));
  ++returned->_waitingCallbacks;
  returned->QueueExecuteCallbacksIfCan();
}

// ---- progress ----

Promise::Ptr Promise::OnProgress(ProgressUpdate update) {
  if (update) {
    auto extra = std::make_unique<LinkExtra>();
    extra->update = std::move(update);
    AddLink(Link::Kind::Listener, false, 0, nullptr, std::move(extra));
  }
  return Self();
}

void Promise::UpdateProgress(int32_t progress) {
  if (progress == _progress) return;
  _progress = progress;
  NotifyProgress(progress);
}

void Promise::NotifyProgress(int32_t progress) {
  // A relay to a chained child that is the last listener is followed in this
  // loop rather than by a nested call, so a long chain does not nest as deep as it is long.
  Promise* current = this;
  for (;;) {
    Promise* next = nullptr;
    int32_t next_progress = 0;
    // Listeners added while the listeners run wait for the next change, as with a multicast callback.
    const size_t count = current->LinkCount();
    if (count == 1 && current->_head.kind == Link::Kind::Chain) {
      // A link of a plain chain: straight on to the child.
      next = current->_head.target.get();
      next_progress = current->MergeProgress(0, current->_head.weight);
    } else {
    for (size_t i = 0; i < count; ++i) {
      Link& l = current->LinkAt(i);
      // Links are never removed and what they point to lives on the heap, so raw
      // pointers stay good while the list grows during a call.
      switch (l.kind) {
        case Link::Kind::Listener:
          l.extra->update(progress);
          break;
        case Link::Kind::Chain: {
          Promise* child = l.target.get();
          const int32_t merged = current->MergeProgress(0, l.weight);
          if (i + 1 == count) {
            next = child;
            next_progress = merged;
          } else {
            child->UpdateProgress(merged);
          }
          break;
        }
        case Link::Kind::Follow: {
          Promise* child = l.target.get();
          child->UpdateProgress(l.extra->parent->MergeProgress(progress, l.weight));
          break;
        }
        case Link::Kind::Adopt:
          break;
      }
    }
    }
    if (!next || next_progress == next->_progress) return;
    next->_progress = next_progress;
    current = next;
    progress = next_progress;
  }
}

int32_t Promise::MergeProgress(int32_t progress, int32_t weight) const {
  if (weight == 0) return _progress;  // (p * 100) / 100, without the division
  // In 64 bits: large weights would overflow 32, and a weight of -100 would divide by zero.
  const int64_t denominator = 100 + static_cast<int64_t>(weight);
  if (denominator == 0) return _progress;
  const int64_t merged =
      (static_cast<int64_t>(_progress) * 100 + static_cast<int64_t>(weight) * progress) / denominator;
  if (merged > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (merged < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(merged);
}

// ---- combinators ----

Promise::Ptr Promise::Resolve(const Value& value) {
  return Create([&value](PromiseResolver r) { r.Resolve(value); });
}

Promise::Ptr Promise::Reject(const Value& reason) {
  return Create([&reason](PromiseResolver r) { r.Reject(reason); });
}

Promise::Ptr Promise::WaitSeconds(float seconds) {
  return Create([seconds](PromiseResolver r) {
    PromiseComp::CallAfterSeconds(
        seconds, [r] { r.Resolve(Value()); },
        [r, seconds](float remaining) {
          // A wait of 0 or less is over at once (remaining 0).
          float done = seconds > 0 ? 1.0f - remaining / seconds : 1.0f;
          r.UpdateProgress(engine::SaturatingCast<int32_t>(std::floor(done * 100.0f)));
        });
  });
}

namespace {
Promise::Ptr Start(const Promise::PromiseTask& task) {
  Promise::Ptr p = task ? task() : nullptr;
  if (!p) throw engine::NullReferenceError();
  return p;
}
}  // namespace

Promise::Ptr Promise::Race(const std::vector<PromiseTask>& taskes) {
  return Create([&taskes](PromiseResolver r) {
    auto resolved = std::make_shared<bool>(false);
    for (const auto& task : taskes) {
      Start(task)->Then(
          [r, resolved](Value v) {
            if (!*resolved) {
              *resolved = true;
              r.Resolve(v);
            }
            return Value();
          },
          [r, resolved](Value e) {
            if (!*resolved) {
              *resolved = true;
              r.Reject(e);
            }
            return Value();
          },
          0, false);
    }
  });
}

namespace {

// Starts one step of a sequence into `out`. The first start runs inside the
// executor, whose guard logs a failure and rejects; a failure of a later one
// is logged and rejects the sequence here. False when the step failed.
template <class StartFn>
bool StartStep(bool first, const Promise::PromiseResolver& resolver, Promise::Ptr& out, StartFn&& start) {
  if (first) {
    out = start();
    return true;
  }
  try {
    out = start();
    return true;
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    resolver.Reject(CurrentError());
    return false;
  }
}

struct SequenceRun : std::enable_shared_from_this<SequenceRun> {
  std::vector<Promise::PromiseTask> tasks;
  std::vector<float> weights;
  bool hasWeights = false;
  float totalWeight = 0;
  float progress = 0;
  size_t index = 0;
  Promise::PromiseResolver resolver;

  void Step(const Value& previous) {
    const float weight = hasWeights && index < weights.size() ? weights[index] : 1.0f;
    const float start = progress;
    if (index >= tasks.size()) {
      resolver.Resolve(previous);
      return;
    }
    const bool first = index == 0;
    const auto& task = tasks[index++];
    Promise::Ptr p;
    if (!StartStep(first, resolver, p, [&task] { return Start(task); })) return;
    std::weak_ptr<SequenceRun> weak = weak_from_this();
    // Weights that add up to 0 leave the progress alone instead of dividing by zero.
    const float share = totalWeight != 0 ? weight / totalWeight : 0.0f;
    p->OnProgress([weak, start, share](int32_t value) {
      auto self = weak.lock();
      if (!self) return;
      self->progress = start + share * static_cast<float>(value);
      self->resolver.UpdateProgress(engine::SaturatingCast<int32_t>(self->progress));
    });
    auto self = shared_from_this();
    p->Then(
        [self](Value v) {
          self->Step(v);
          return Value();
        },
        [self](Value e) {
          self->resolver.Reject(e);
          return Value();
        },
        0, false);
  }
};

struct ProviderRun : std::enable_shared_from_this<ProviderRun> {
  Promise::PromiseProvider provider;
  Promise::PromiseResolver resolver;
  bool started = false;

  void Step(const Value& previous) {
    Promise::Ptr p;
    const bool first = !started;
    started = true;
    if (!StartStep(first, resolver, p, [this, &previous] { return provider(previous); })) return;
    if (!p) {
      resolver.Resolve(previous);
      return;
    }
    auto self = shared_from_this();
    p->Then(
        [self](Value v) {
          self->Step(v);
          return v;
        },
        [self](Value e) {
          self->resolver.Reject(e);
          return e;
        },
        0, false);
  }
};

}  // namespace

Promise::Ptr Promise::Sequence(const std::vector<PromiseTask>& taskes) { return Sequence(taskes, nullptr); }

Promise::Ptr Promise::Sequence(const std::vector<PromiseTask>& taskes, const std::vector<float>* weights) {
  if (taskes.empty()) return Resolve(Value());
  return Create([&taskes, weights](PromiseResolver r) {
    auto run = std::make_shared<SequenceRun>();
    run->tasks = taskes;
    run->resolver = r;
    run->totalWeight = static_cast<float>(taskes.size());
    if (weights) {
      if (weights->size() != taskes.size()) {
        r.Reject(engine::Format("Task Count must be equal with weights count, {0},{1}",
                                static_cast<int32_t>(taskes.size()), static_cast<int32_t>(weights->size())));
        return;
      }
      run->hasWeights = true;
      run->weights = *weights;
      run->totalWeight = 0;
      for (float w : *weights) run->totalWeight += w;
    }
    run->Step(Value());
  });
}

Promise::Ptr Promise::Sequence(PromiseProvider promiseProvider) {
  return Create([&promiseProvider](PromiseResolver r) {
    auto run = std::make_shared<ProviderRun>();
    run->provider = promiseProvider;
    run->resolver = r;
    run->Step(Value());
  });
}

Promise::Ptr Promise::All(const std::vector<PromiseTask>& tasks) {
  struct AllRun {
    std::shared_ptr<ValueArray> values;
    size_t total = 0;
    size_t completedCount = 0;
    bool completed = false;
  };
  return Create([&tasks](PromiseResolver r) {
    auto run = std::make_shared<AllRun>();
    run->total = tasks.size();
    run->values = std::make_shared<ValueArray>(std::vector<Value>(run->total));
    if (run->total == 0) {
      r.Resolve(Value(run->values));
      return;
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
      Start(tasks[i])->Then(
          [r, run, i](Value v) {
            run->values->values[i] = v;
            if (++run->completedCount == run->total && !run->completed) {
              run->completed = true;
              r.Resolve(Value(run->values));
            }
            return Value();
          },
          [r, run](Value e) {
            run->completed = true;
            r.Reject(e);
            return e;
          },
          0, false);
    }
  });
}

}  // namespace Tarn::Task
