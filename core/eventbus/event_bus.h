#pragma once
// In-process publish and subscribe with no queue and no thread: a post calls
// the receivers at once, on the poster's thread, in registration order, over a
// snapshot of the receivers registered when the post began.
//
//   EventBus<>        once-receivers without arguments, plus one
//                     ContextualEventBus per context type
//   ContextualEventBus<TContext>  receivers of one argument of that type
//   EventBus<TEventType>          a bus of its own per key value
//
// The context type is the declared type given at registration and at post.
// A receiver's exception leaves the post after its clean-up and reaches the
// poster. A once-receiver runs at most once, also when a receiver posts the
// same bus again during the post. Main thread only.

#include <cstdint>
#include <exception>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/pool/list_pool.h"
#include "core/pool/set_pool.h"
#include "platform/engine/base/delegate.h"

namespace VK::EventBus {

enum class CallbackType : int32_t { Once = 0, Permanent = 1 };

namespace detail {

// Ids of once-receivers taken by the posts now running on one receiver list.
// They stay taken until the outermost post ends, so neither a nested post nor
// the outer one calls them a second time.
// A running post's note of whether its bus died under it (a receiver may
// destroy the bus); nested posts link to the one they run inside.
struct PostFrame {
  bool gone = false;
  PostFrame* outer = nullptr;
};

struct PostState {
  int depth = 0;
  std::vector<int32_t> claimed;
  PostFrame* running = nullptr;  // the innermost post now running

  PostState() = default;
  // A copied or moved bus starts with no post running.
  PostState(const PostState& o) : claimed() { (void)o; }
  PostState& operator=(const PostState&) { return *this; }
  ~PostState() {
    for (PostFrame* f = running; f; f = f->outer) f->gone = true;
  }

  bool IsClaimed(int32_t id) const {
    for (int32_t c : claimed)
      if (c == id) return true;
    return false;
  }
  void Unclaim(int32_t id) {
    for (size_t i = claimed.size(); i-- > 0;) {
      if (claimed[i] == id) {
        claimed.erase(claimed.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
};

template <class Receiver>
void RemoveReceivers(std::vector<Receiver>& receivers, const std::unordered_set<int32_t>& ids) {
  if (ids.empty()) return;
  for (size_t i = receivers.size(); i-- > 0;) {
    if (ids.count(receivers[i].uniqueId)) receivers.erase(receivers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The post steps shared by both receiver lists. `call` invokes one receiver's delegate.
template <class Receiver, class Call>
int32_t Post(std::vector<Receiver>& live, PostState& state, Call&& call) {
  using VK::CommonUtils::ListPool;
  using VK::CommonUtils::SetPool;
  if (live.empty()) return 0;
  auto snapshot = ListPool<Receiver>::Request();
  snapshot->assign(live.begin(), live.end());
  auto called = SetPool<int32_t>::Request();
  ++state.depth;
  PostFrame frame{false, state.running};
  state.running = &frame;
  std::exception_ptr error;
  try {
    // A bus destroyed by a receiver ends the walk: its receivers went with it.
    for (size_t i = 0; i < snapshot->size() && !frame.gone; ++i) {
      const Receiver& receiver = (*snapshot)[i];
      bool once = receiver.type == CallbackType::Once;
      if (once) {
        if (state.IsClaimed(receiver.uniqueId)) continue;
        state.claimed.push_back(receiver.uniqueId);
      }
      // A receiver whose target object is gone is skipped (and a once-receiver forgotten).
      if (receiver.action->IsAlive()) {
        try {
          call(*receiver.action);
        } catch (...) {
          if (once && !frame.gone) state.Unclaim(receiver.uniqueId);
          throw;
        }
      }
      if (once && !frame.gone) called->insert(receiver.uniqueId);
    }
  } catch (...) {
    error = std::current_exception();
  }
  auto count = static_cast<int32_t>(snapshot->size());
  ListPool<Receiver>::Release(snapshot);
  if (!frame.gone) {  // else `live` and `state` were freed with the bus
    state.running = frame.outer;
    RemoveReceivers(live, *called);
    if (--state.depth == 0) state.claimed.clear();
  }
  SetPool<int32_t>::Release(called);
  if (error) std::rethrow_exception(error);
  return count;
}

class ContextualEventBusBase {
 public:
  virtual ~ContextualEventBusBase() = default;
};

}  // namespace detail

template <class TContext>
class ContextualEventBus : public detail::ContextualEventBusBase {
 public:
  using Action = engine::Delegate<void(TContext)>;
  struct EventReceiver {
    CallbackType type = CallbackType::Permanent;
    std::shared_ptr<const Action> action;  // shared so that a post's snapshot copies no callable
    int32_t uniqueId = 0;
  };

  // A permanent receiver.
  void On(Action action) { Add(CallbackType::Permanent, std::move(action)); }
  // A receiver removed after the first post that calls it and returns normally.
  void Once(Action action) { Add(CallbackType::Once, std::move(action)); }

  // Removes the first receiver, in registration order, whose callback equals `action`.
  bool Off(const Action& action) {
    for (size_t i = 0; i < _receivers.size(); ++i) {
      if (*_receivers[i].action == action) {
        _receivers.erase(_receivers.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }

  // Calls the receivers registered when the post began; returns their number.
  int32_t Post(const TContext& ctx) {
    return detail::Post(_receivers, _state, [&ctx](const Action& a) { a(ctx); });
  }

  void RemoveReceivers(const std::unordered_set<int32_t>& receiverIdSet) {
    detail::RemoveReceivers(_receivers, receiverIdSet);
  }

  int Count() const { return static_cast<int>(_receivers.size()); }

 private:
  void Add(CallbackType type, Action action) {
    _receivers.push_back(EventReceiver{type, std::make_shared<const Action>(std::move(action)), _globalReceiverId++});
  }

  std::vector<EventReceiver> _receivers;
  int32_t _globalReceiverId = 0;
  detail::PostState _state;
};

template <class... TEventType>
class EventBus;

// The plain bus: once-receivers without arguments and the contextual buses.
template <>
class EventBus<> {
 public:
  using Action = engine::Delegate<void()>;
  struct EventReceiver {
    CallbackType type = CallbackType::Once;
    std::shared_ptr<const Action> action;
    int32_t uniqueId = 0;
  };

  void Once(Action action) {
    _noneContextualReceivers.push_back(
        EventReceiver{CallbackType::Once, std::make_shared<const Action>(std::move(action)), _globalReceiverId++});
  }

  // Calls the once-receivers registered when the post began and forgets them.
  int32_t Post() {
    return detail::Post(_noneContextualReceivers, _state, [](const Action& a) { a(); });
  }

  template <class TContext>
  void On(engine::Delegate<void(TContext)> action) {
    EnsureContextualEventBus<TContext>().On(std::move(action));
  }
  template <class TContext>
  bool Off(const engine::Delegate<void(TContext)>& action) {
    return EnsureContextualEventBus<TContext>().Off(action);
  }
  template <class TContext>
  int32_t Post(const TContext& ctx) {
    auto* bus = TryGetContextualEventBus<TContext>();
    return bus ? bus->Post(ctx) : 0;
  }

  template <class TContext>
  ContextualEventBus<TContext>* TryGetContextualEventBus() {
    if (!_contextualEventBuses) return nullptr;
    auto it = _contextualEventBuses->find(std::type_index(typeid(TContext)));
    if (it == _contextualEventBuses->end()) return nullptr;
    return static_cast<ContextualEventBus<TContext>*>(it->second.get());
  }
  template <class TContext>
  ContextualEventBus<TContext>& EnsureContextualEventBus() {
    if (auto* bus = TryGetContextualEventBus<TContext>()) return *bus;
    if (!_contextualEventBuses) _contextualEventBuses = std::make_unique<Map>();
    auto bus = std::make_unique<ContextualEventBus<TContext>>();
    auto* raw = bus.get();
    _contextualEventBuses->emplace(std::type_index(typeid(TContext)), std::move(bus));
    return *raw;
  }

  void RemoveReceivers(const std::unordered_set<int32_t>& receiverIdSet) {
    detail::RemoveReceivers(_noneContextualReceivers, receiverIdSet);
  }

  int OnceCount() const { return static_cast<int>(_noneContextualReceivers.size()); }

 private:
  using Map = std::unordered_map<std::type_index, std::unique_ptr<detail::ContextualEventBusBase>>;

  std::vector<EventReceiver> _noneContextualReceivers;
  std::unique_ptr<Map> _contextualEventBuses;
  int32_t _globalReceiverId = 0;
  detail::PostState _state;
};

// A bus of its own per key value (an enumeration value or any hashable key).
template <class TEventType>
class EventBus<TEventType> {
 public:
  EventBus<>& EnsureBus(const TEventType& evt) {
    auto it = _eventbuses.find(evt);
    if (it == _eventbuses.end()) it = _eventbuses.emplace(evt, std::make_unique<EventBus<>>()).first;
    return *it->second;
  }
  EventBus<>* TryGet(const TEventType& evt) {
    auto it = _eventbuses.find(evt);
    return it == _eventbuses.end() ? nullptr : it->second.get();
  }

  template <class TContext>
  void On(const TEventType& evt, engine::Delegate<void(TContext)> action) {
    EnsureBus(evt).template On<TContext>(std::move(action));
  }
  template <class TContext>
  bool Off(const TEventType& evt, const engine::Delegate<void(TContext)>& action) {
    auto* bus = TryGet(evt);
    return bus ? bus->template Off<TContext>(action) : false;
  }
  template <class TContext>
  void Once(const TEventType& evt, engine::Delegate<void(TContext)> action) {
    EnsureBus(evt).template EnsureContextualEventBus<TContext>().Once(std::move(action));
  }
  template <class TContext>
  int32_t Post(const TEventType& evt, const TContext& ctx) {
    auto* bus = TryGet(evt);
    return bus ? bus->template Post<TContext>(ctx) : 0;
  }

 private:
  std::unordered_map<TEventType, std::unique_ptr<EventBus<>>> _eventbuses;
};

}  // namespace VK::EventBus
