#pragma once
// Delegate<R(Args...)>: a callable with an identity, so that listeners can be
// removed by equality, as listener lists here do. The identity is the
// target plus the method (a free function's address, a member pointer) or, for
// a lambda, an explicit key chosen by whoever makes it (a script function's
// reference, for example).
//
// Targets: an engine Object is held by Ref and the delegate reads as dead once
// the object is destroyed; a shared_ptr target is held weakly; any other target
// is held raw and its owner keeps it alive. Calling a dead delegate throws
// MissingReferenceError; calling an empty one throws NullReferenceError.
//
// CallbackList<Args...>: the multicast form, dispatched over a snapshot: a
// callback added or removed while the list runs takes effect on the next Invoke.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/objects/object.h"

namespace engine {

// What two delegates compare by.
struct DelegateIdentity {
  enum class Kind : uint8_t { Empty, Function, Member, Keyed };
  Kind kind = Kind::Empty;
  const void* target = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> method{};

  bool operator==(const DelegateIdentity&) const = default;

  static DelegateIdentity Keyed(const void* target, uint64_t key) {
    DelegateIdentity id;
    id.kind = Kind::Keyed;
    id.target = target;
    std::memcpy(id.method.data(), &key, sizeof key);
    return id;
  }
  template <class M>
  static DelegateIdentity Method(Kind kind, const void* target, M m) {
    static_assert(sizeof(M) <= sizeof(method), "method pointer too large");
    DelegateIdentity id;
    id.kind = kind;
    id.target = target;
    std::memcpy(id.method.data(), &m, sizeof m);
    return id;
  }
};

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  using Signature = R(Args...);

  Delegate() = default;
  Delegate(std::nullptr_t) {}  // NOLINT
  // A free function (or a captureless lambda converted to one).
  Delegate(R (*fn)(Args...)) {  // NOLINT
    if (!fn) return;
    id_ = DelegateIdentity::Method(DelegateIdentity::Kind::Function, nullptr, fn);
    fn_ = fn;
  }

  // A member function on a target. Engine objects are held by Ref.
  template <class T, class M>
    requires std::is_member_function_pointer_v<M>
  static Delegate Bind(T* target, M method) {
    Delegate d;
    if (!target) throw ArgumentNullError("target");
    d.id_ = DelegateIdentity::Method(DelegateIdentity::Kind::Member, IdentityOf(target), method);
    if constexpr (std::is_base_of_v<Object, T>) {
      d.life_ = target->LifeHandle();
    }
    d.fn_ = [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); };
    return d;
  }
  // Bound through a Ref, the target may already be dead: the delegate then
  // keeps its identity (for removal by equality) and reads as dead.
  template <class T, class M>
    requires std::is_member_function_pointer_v<M>
  static Delegate Bind(const Ref<T>& target, M method) {
    T* raw = target.Raw();
    if (!raw) throw ArgumentNullError("target");
    Delegate d;
    d.id_ = DelegateIdentity::Method(DelegateIdentity::Kind::Member, IdentityOf(raw), method);
    d.life_ = target.Life();
    d.fn_ = [raw, method](Args... args) -> R { return (raw->*method)(std::forward<Args>(args)...); };
    return d;
  }
  // A member function on a shared target, held weakly.
  template <class T, class M>
    requires std::is_member_function_pointer_v<M>
  static Delegate Bind(const std::shared_ptr<T>& target, M method) {
    Delegate d;
    if (!target) throw ArgumentNullError("target");
    d.id_ = DelegateIdentity::Method(DelegateIdentity::Kind::Member, IdentityOf(target.get()), method);
    std::weak_ptr<T> weak = target;
    d.weak_ = weak;
    d.fn_ = [weak, method](Args... args) -> R {
      auto t = weak.lock();
      if (!t) throw MissingReferenceError("The target of the delegate is gone.");
      return ((*t).*method)(std::forward<Args>(args)...);
    };
    return d;
  }

  // Any callable under an explicit identity (target, key).
  template <class F>
  static Delegate Keyed(const void* target, uint64_t key, F&& f) {
    Delegate d;
    d.id_ = DelegateIdentity::Keyed(target, key);
    d.fn_ = std::forward<F>(f);
    return d;
  }
  // A callable whose identity is a key object's address (the key outlives the delegate's use).
  template <class F>
  static Delegate Keyed(const void* key, F&& f) {
    return Keyed(key, 0, std::forward<F>(f));
  }
  // As Keyed, but the delegate also reads dead with the engine object `owner`.
  template <class F>
  static Delegate Owned(const Object* owner, uint64_t key, F&& f) {
    Delegate d = Keyed(owner, key, std::forward<F>(f));
    if (owner) d.life_ = owner->LifeHandle();
    return d;
  }

  bool IsEmpty() const { return !fn_; }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  // Not empty and its target (if tracked) still alive.
  bool IsAlive() const {
    if (!fn_) return false;
    if (life_ && !life_->alive) return false;
    if (weak_ && weak_->expired()) return false;
    return true;
  }
  const DelegateIdentity& Identity() const { return id_; }
  const void* Target() const { return id_.target; }

  R operator()(Args... args) const {
    if (!fn_) throw NullReferenceError();
    if (life_ && !life_->alive)
      throw MissingReferenceError("The object you are trying to access has been destroyed or was never set.");
    return fn_(std::forward<Args>(args)...);
  }

  // Two empty delegates are equal; otherwise equal identities.
  bool operator==(const Delegate& o) const {
    if (IsEmpty() || o.IsEmpty()) return IsEmpty() == o.IsEmpty();
    return id_ == o.id_;
  }
  bool operator==(std::nullptr_t) const { return IsEmpty(); }

 private:
  template <class T>
  static const void* IdentityOf(T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
      // Engine objects: the Object base, computed without touching the (maybe dead) object.
      return static_cast<const void*>(static_cast<const Object*>(p));
    } else if constexpr (std::is_polymorphic_v<T>) {
      return dynamic_cast<const void*>(p);  // the most-derived object, whatever base it is bound through
    } else {
      return static_cast<const void*>(p);
    }
  }

  DelegateIdentity id_;
  std::function<R(Args...)> fn_;
  std::shared_ptr<detail::LifeToken> life_;
  std::optional<std::weak_ptr<void>> weak_;
};

// An ordered multicast list of void delegates. Not thread-safe: main thread.
template <class... Args>
class CallbackList {
 public:
  using DelegateType = Delegate<void(Args...)>;

  void Add(DelegateType d) {
    if (d.IsEmpty()) return;
    Mutable().push_back(std::move(d));
  }
  // Removes the first delegate equal to d; false when none.
  bool Remove(const DelegateType& d) {
    if (!items_) return false;
    for (size_t i = 0; i < items_->size(); ++i) {
      if ((*items_)[i] == d) {
        auto& v = Mutable();
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  bool Contains(const DelegateType& d) const {
    if (!items_) return false;
    for (auto& x : *items_)
      if (x == d) return true;
    return false;
  }
  void Clear() { items_.reset(); }
  int Count() const { return items_ ? static_cast<int>(items_->size()) : 0; }
  bool Empty() const { return Count() == 0; }

  CallbackList& operator+=(DelegateType d) {
    Add(std::move(d));
    return *this;
  }
  CallbackList& operator-=(const DelegateType& d) {
    Remove(d);
    return *this;
  }

  // Calls every delegate of the list as it stood when Invoke began, in order.
  // Delegates whose target has died are skipped. An exception stops the call
  // and propagates, as with a multicast delegate.
  void Invoke(Args... args) const {
    auto snapshot = items_;  // shared, no copy: changes during the call copy-on-write
    if (!snapshot) return;
    for (auto& d : *snapshot) {
      if (!d.IsAlive()) continue;
      d(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  std::vector<DelegateType>& Mutable() {
    if (!items_) {
      items_ = std::make_shared<std::vector<DelegateType>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<DelegateType>>(*items_);
    }
    return *items_;
  }

  std::shared_ptr<std::vector<DelegateType>> items_;
};

}  // namespace engine
