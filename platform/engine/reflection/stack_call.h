#pragma once
// Typed calls over a foreign argument stack (a script VM's). For every
// method, property and constructor the type builder also makes a thunk that
// reads its arguments straight from a CallStack and pushes its results there,
// without boxing each argument into a Value. The script binding implements
// CallStack over its VM's stack.
//
// Argument conversion is exact, as for Value calls: a number parameter takes a
// number (an integer parameter an integral number in range), bool a boolean,
// text a string or nil (nil reads as ""), an engine object or host object a
// value of that type or a subclass, or nil; Value anything. A callback
// parameter (std::function) takes a script function or nil.
//
// Out<T> marks an out parameter: the caller passes nothing for it and gets its
// value back as an extra result after the method's own.
//
// Arrays (std::vector, std::array) have one script form: a plain sequence,
// 1-based, made fresh for each result; a parameter takes a sequence (nil reads
// as an empty array) whose elements each convert exactly as a single value,
// or a list of exactly that type made as a host object.
// A std::string_view parameter reads the script's own bytes for the call's
// length, without a copy.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/value_convert.h"

namespace engine {

class ScriptFunction;

// An out parameter of a registered method.
template <class T>
struct Out {
  T value{};
  T& operator*() { return value; }
  T* operator->() { return &value; }
  Out& operator=(T v) {
    value = std::move(v);
    return *this;
  }
};

// One argument as the binding read it from its VM's stack: its kind and, for
// the plain kinds, its value. A call reads each argument once into a slot, so
// the thunks of every overload it tries take numbers, booleans and text from
// the slots without going back to the VM.
// Trivial on purpose: a call's slots are written before they are read, never zeroed.
struct StackSlot {
  enum Kind : uint8_t { kNil, kBool, kNumber, kString, kObject, kFunction, kOther };
  Kind kind;
  bool boolean;
  size_t size;  // of text
  union {
    double number;
    const char* text;
    void* object;  // the binding's own object record
  };
};

class CallStack {
 public:
  virtual ~CallStack() = default;
  // Number of arguments (after the instance, for an instance member).
  int ArgCount() const { return count_; }
  // Argument i (0-based) as a kind; false when it is not exactly that kind.
  bool GetBool(int i, bool& out) const {
    const StackSlot& s = slots_[i];
    if (s.kind != StackSlot::kBool) return false;
    out = s.boolean;
    return true;
  }
  bool GetNumber(int i, double& out) const {
    const StackSlot& s = slots_[i];
    if (s.kind != StackSlot::kNumber) return false;
    out = s.number;
    return true;
  }
  bool GetString(int i, std::string_view& out) const {  // nil reads as ""
    const StackSlot& s = slots_[i];
    if (s.kind == StackSlot::kString) {
      out = std::string_view(s.text, s.size);
      return true;
    }
    if (s.kind != StackSlot::kNil) return false;
    out = {};
    return true;
  }
  // Nil reads as null; a destroyed engine object reads as null.
  virtual bool GetObject(int i, Object*& out) = 0;
  virtual bool GetHost(int i, HostObject*& out) = 0;
  virtual bool GetHostShared(int i, std::shared_ptr<HostObject>& out) = 0;
  virtual bool GetFunction(int i, std::shared_ptr<ScriptFunction>& out) = 0;
  virtual bool GetValue(int i, Value& out) = 0;  // any value converts
  virtual bool GetBytes(int i, std::shared_ptr<ByteArray>& out) = 0;  // a string or byte array; nil is null
  // A host value of registered `type` (or a subclass) by address; nil is null.
  virtual bool GetInstance(int i, const TypeInfo* type, void*& out) = 0;
  // A registered type: a bound class table or a script name; nil is null.
  virtual bool GetType(int i, const TypeInfo*& out) = 0;
  // Argument i as an array: its element count (nil: 0); false when it is not an array.
  virtual bool GetArraySize(int i, size_t& count) {
    (void)i;
    (void)count;
    return false;
  }
  // Element k (0-based) of array argument i, read as argument 0 of the stack
  // handed to `read`, which is valid during the call only; false when `read` refuses it.
  using ElementRead = bool (*)(void* ctx, CallStack& element);
  virtual bool GetElement(int i, size_t k, ElementRead read, void* ctx) {
    (void)i;
    (void)k;
    (void)read;
    (void)ctx;
    return false;
  }

  virtual void PushNil() = 0;
  virtual void PushBool(bool v) = 0;
  virtual void PushNumber(double v) = 0;
  virtual void PushString(std::string_view v) = 0;
  virtual void PushObject(Object* o) = 0;  // null pushes nil
  virtual void PushHost(std::shared_ptr<HostObject> h) = 0;
  virtual void PushValue(const Value& v) = 0;
  // A registered value by address, not owned: its owner keeps it alive while scripts use it.
  virtual void PushInstance(void* p, const TypeInfo* type) = 0;
  // A type as its class table (nil when it is not bound).
  virtual void PushType(const TypeInfo* type) = 0;
  // A new array of `count` elements; push(ctx, *this, k) pushes element k (0-based).
  using ElementPush = void (*)(const void* ctx, CallStack& stack, size_t k);
  virtual void PushArray(size_t count, ElementPush push, const void* ctx) {
    (void)count;
    (void)push;
    (void)ctx;
    PushNil();
  }

 protected:
  // The arguments' slots, read by the binding before the call.
  void SetSlots(const StackSlot* slots, int count) {
    slots_ = slots;
    count_ = count;
  }
  const StackSlot* slots_ = nullptr;
  int count_ = 0;
};

// How the plain form of a member pushes a text result on a script VM's stack,
// given by the binding: `vm` is the VM's own state.
struct PlainVm {
  void (*push_string)(void* vm, const char* text, size_t size);
};

// The result of a plain call, when it is a number or a boolean (the binding
// pushes it); kOther when the thunk pushed it itself (text), kNil when none.
struct PlainOut {
  StackSlot::Kind kind;
  bool boolean;
  double number;
};

// Storage for the stack of one call, on the caller's C++ stack (calls nest).
struct ScriptCallFrame {
  alignas(16) unsigned char storage[128];
};

// A script function held by the host. Begin() prepares a call in `frame` and
// returns the stack to push its arguments on (null when the function cannot
// be called now: the caller is not on the VM's thread); Call runs it in
// protected mode and makes its first result argument 0 of the stack (false
// when it failed: the error is already reported); End restores the VM's
// stack. Identity() tells two holders of the same function apart from others.
class ScriptFunction : public HostObject {
 public:
  virtual CallStack* Begin(ScriptCallFrame& frame) = 0;
  virtual bool Call(CallStack& stack, int nargs) = 0;
  virtual void End(CallStack& stack) = 0;
  virtual const void* Identity() const = 0;
  std::string ToString() const override { return "LuaFunction"; }
};

namespace reflection {

template <class T>
struct IsCallback : std::false_type {};
template <class R, class... A>
struct IsCallback<std::function<R(A...)>> : std::true_type {};
template <class R, class... A>
struct IsCallback<Delegate<R(A...)>> : std::true_type {};

template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {
  using Element = T;
};

// A number as a parameter of type T: an integer (or enumeration) takes an
// integral number in its range, a floating-point type any number.
template <class T>
bool NumberTo(double d, T& out) {
  if constexpr (std::is_enum_v<T>) {
    if (!(d >= -9.2e18 && d <= 9.2e18)) return false;
    const auto n = static_cast<int64_t>(d);
    out = static_cast<T>(n);
    return static_cast<double>(n) == d;
  } else if constexpr (std::is_integral_v<T>) {
    if (!(d >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())))
      return false;
    out = static_cast<T>(d);
    return static_cast<double>(out) == d;  // integral numbers only
  } else {
    out = static_cast<T>(d);
    return true;
  }
}

template <class T>
struct StackArg;

// Boxed structs and enumerations.
template <class T>
struct StackArg {
  static bool Get(CallStack& s, int i, T& out) {
    if constexpr (std::is_enum_v<T>) {
      double d;
      return s.GetNumber(i, d) && NumberTo(d, out);
    } else {
      HostObject* h = nullptr;
      if (!s.GetHost(i, h) || !h) return false;
      auto* b = dynamic_cast<Boxed<T>*>(h);
      if (!b) return false;
      out = b->Get();
      return true;
    }
  }
  static void Push(CallStack& s, const T& v) {
    if constexpr (std::is_enum_v<T>) {
      s.PushNumber(static_cast<double>(static_cast<int64_t>(v)));
    } else {
      s.PushHost(std::make_shared<Boxed<T>>(v));
    }
  }
};

template <>
struct StackArg<bool> {
  static bool Get(CallStack& s, int i, bool& out) { return s.GetBool(i, out); }
  static void Push(CallStack& s, bool v) { s.PushBool(v); }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct StackArg<T> {
  static bool Get(CallStack& s, int i, T& out) {
    double d;
    return s.GetNumber(i, d) && NumberTo(d, out);
  }
  static void Push(CallStack& s, T v) { s.PushNumber(static_cast<double>(v)); }
};

template <class T>
  requires std::is_floating_point_v<T>
struct StackArg<T> {
  static bool Get(CallStack& s, int i, T& out) {
    double d;
    return s.GetNumber(i, d) && NumberTo(d, out);
  }
  static void Push(CallStack& s, T v) { s.PushNumber(static_cast<double>(v)); }
};

template <>
struct StackArg<std::string> {
  static bool Get(CallStack& s, int i, std::string& out) {
    std::string_view v;
    if (!s.GetString(i, v)) return false;
    out.assign(v.data(), v.size());
    return true;
  }
  static void Push(CallStack& s, const std::string& v) { s.PushString(v); }
};

// A view of the script's bytes, valid for the call (see StackStored).
template <>
struct StackArg<std::string_view> {
  static bool Get(CallStack& s, int i, std::string_view& out) { return s.GetString(i, out); }
  static void Push(CallStack& s, std::string_view v) { s.PushString(v); }
};

template <>
struct StackArg<Value> {
  static bool Get(CallStack& s, int i, Value& out) { return s.GetValue(i, out); }
  static void Push(CallStack& s, const Value& v) { s.PushValue(v); }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct StackArg<T*> {
  static bool Get(CallStack& s, int i, T*& out) {
    Object* o = nullptr;
    if (!s.GetObject(i, o)) return false;
    if (!o) {
      out = nullptr;
      return true;
    }
    out = dynamic_cast<T*>(o);
    return out != nullptr;
  }
  static void Push(CallStack& s, T* p) { s.PushObject(const_cast<std::remove_cv_t<T>*>(p)); }
};

// Types, as scripts name them.
template <>
struct StackArg<const TypeInfo*> {
  static bool Get(CallStack& s, int i, const TypeInfo*& out) { return s.GetType(i, out); }
  static void Push(CallStack& s, const TypeInfo* t) { s.PushType(t); }
};

// Other registered classes by address (the caller keeps them alive for the call).
// The registered type of T, looked up once it exists (lookups take the registry's lock).
template <class T>
const TypeInfo* CachedTypeOf() {
  static std::atomic<const TypeInfo*> cached{nullptr};
  const TypeInfo* t = cached.load(std::memory_order_acquire);
  if (!t) {
    t = TypeRegistry::Of<T>();
    if (t) cached.store(t, std::memory_order_release);
  }
  return t;
}

template <class T>
  requires(std::is_class_v<T> && !std::is_base_of_v<Object, T>)
struct StackArg<T*> {
  static bool Get(CallStack& s, int i, T*& out) {
    void* p = nullptr;
    if (!s.GetInstance(i, CachedTypeOf<std::remove_cv_t<T>>(), p)) return false;
    out = static_cast<T*>(p);
    return true;
  }
  static void Push(CallStack& s, T* p) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<HostObject, U>) {
      if (p) {
        if (auto owned = const_cast<U*>(p)->weak_from_this().lock()) return s.PushHost(std::move(owned));
      }
    }
    if (!p) return s.PushNil();
    s.PushInstance(const_cast<U*>(p), CachedTypeOf<U>());
  }
};

template <class T>
struct StackArg<Ref<T>> {
  static bool Get(CallStack& s, int i, Ref<T>& out) {
    T* p = nullptr;
    if (!StackArg<T*>::Get(s, i, p)) return false;
    out = Ref<T>(p);
    return true;
  }
  static void Push(CallStack& s, const Ref<T>& r) { StackArg<T*>::Push(s, r.Get()); }
};

// Byte arrays cross as strings.
template <>
struct StackArg<std::shared_ptr<ByteArray>> {
  static bool Get(CallStack& s, int i, std::shared_ptr<ByteArray>& out) { return s.GetBytes(i, out); }
  static void Push(CallStack& s, const std::shared_ptr<ByteArray>& b) {
    if (!b) return s.PushNil();
    s.PushString(std::string_view(reinterpret_cast<const char*>(b->Bytes().data()), b->Size()));
  }
};

template <class T>
  requires std::is_base_of_v<HostObject, T>
struct StackArg<std::shared_ptr<T>> {
  static bool Get(CallStack& s, int i, std::shared_ptr<T>& out) {
    std::shared_ptr<HostObject> h;
    if (!s.GetHostShared(i, h)) return false;
    if (!h) {
      out = nullptr;
      return true;
    }
    if constexpr (std::is_same_v<T, HostObject>) {
      out = std::move(h);
    } else {
      out = std::dynamic_pointer_cast<T>(h);
    }
    return out != nullptr;
  }
  static void Push(CallStack& s, std::shared_ptr<T> h) { s.PushHost(std::move(h)); }
};

// Arrays: a script sequence each way.
template <class T, class Al>
struct StackArg<std::vector<T, Al>> {
  using V = std::vector<T, Al>;
  static bool Get(CallStack& s, int i, V& out) {
    size_t n = 0;
    if (!s.GetArraySize(i, n)) {
      // A list the script made as a host object (a registered std::vector) passes as itself.
      HostObject* h = nullptr;
      auto* boxed = s.GetHost(i, h) ? dynamic_cast<Boxed<V>*>(h) : nullptr;
      if (!boxed) return false;
      out = boxed->Get();
      return true;
    }
    out.clear();
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
      T item{};
      if (!s.GetElement(i, k, &ReadOne, &item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }
  static void Push(CallStack& s, const V& v) {
    s.PushArray(v.size(), [](const void* ctx, CallStack& st, size_t k) {
      const V& items = *static_cast<const V*>(ctx);
      StackArg<T>::Push(st, items[k]);
    }, &v);
  }

 private:
  static bool ReadOne(void* ctx, CallStack& element) { return StackArg<T>::Get(element, 0, *static_cast<T*>(ctx)); }
};

template <class T, size_t N>
struct StackArg<std::array<T, N>> {
  using V = std::array<T, N>;
  static bool Get(CallStack& s, int i, V& out) {
    size_t n = 0;
    if (!s.GetArraySize(i, n) || n != N) return false;
    for (size_t k = 0; k < N; ++k)
      if (!s.GetElement(i, k, &ReadOne, &out[k])) return false;
    return true;
  }
  static void Push(CallStack& s, const V& v) {
    s.PushArray(N, [](const void* ctx, CallStack& st, size_t k) {
      StackArg<T>::Push(st, (*static_cast<const V*>(ctx))[k]);
    }, &v);
  }

 private:
  static bool ReadOne(void* ctx, CallStack& element) { return StackArg<T>::Get(element, 0, *static_cast<T*>(ctx)); }
};

// The value a failed or refused script callback gives back: the type's default.
template <class R>
R DefaultResult() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    return R{};
  }
}

// Calls a script function as a callback of shape R(A...): pushes the
// arguments, calls in protected mode, converts the first result. A failed
// call (or a result of the wrong type) gives R's default, never the error text.
template <class R, class... A>
R CallScript(ScriptFunction& f, const A&... a) {
  ScriptCallFrame frame;
  CallStack* s = f.Begin(frame);
  if (!s) return DefaultResult<R>();
  struct Ender {
    ScriptFunction& f;
    CallStack& s;
    ~Ender() { f.End(s); }
  } ender{f, *s};
  (StackArg<std::remove_cvref_t<A>>::Push(*s, a), ...);
  const bool ok = f.Call(*s, static_cast<int>(sizeof...(A)));
  if constexpr (std::is_void_v<R>) {
    (void)ok;
  } else {
    using S = std::remove_cvref_t<R>;
    S out{};
    if (ok && StackArg<S>::Get(*s, 0, out)) return out;
    return S{};
  }
}

// A script function as a std::function of shape R(A...). The function keeps its
// script reference alive; the target of the std::function is the ScriptFunction
// (see ScriptFunctionOf).
template <class R, class... A>
struct ScriptCallback {
  std::shared_ptr<ScriptFunction> fn;
  R operator()(A... a) const { return CallScript<R, std::remove_cvref_t<A>...>(*fn, a...); }
};

template <class F>
struct CallbackShape;
template <class R, class... A>
struct CallbackShape<std::function<R(A...)>> {
  static std::function<R(A...)> Make(std::shared_ptr<ScriptFunction> f) {
    if (!f) return {};
    return ScriptCallback<R, A...>{std::move(f)};
  }
  // The script function behind a callback made by Make, or null.
  static ScriptFunction* ScriptOf(const std::function<R(A...)>& fn) {
    auto* c = fn.template target<ScriptCallback<R, A...>>();
    return c ? c->fn.get() : nullptr;
  }
};

template <class R, class... A>
struct StackArg<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static bool Get(CallStack& s, int i, F& out) {
    std::shared_ptr<ScriptFunction> f;
    if (!s.GetFunction(i, f)) return false;
    out = CallbackShape<F>::Make(std::move(f));
    return true;
  }
  static void Push(CallStack& s, const F& fn) {
    if (!fn) return s.PushNil();
    if (ScriptFunction* sf = CallbackShape<F>::ScriptOf(fn)) {
      return s.PushHost(std::static_pointer_cast<HostObject>(sf->shared_from_this()));
    }
    s.PushValue(Value::Box(fn));
  }
};

// Callback parameters from a Value: a script function, or a boxed callback.
template <class R, class... A>
struct Arg<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static const TypeInfo* Type() { return TypeRegistry::Of<F>(); }
  static bool Accepts(const Value& v) {
    return v.IsNull() || v.AsHost<ScriptFunction>() != nullptr || v.AsHost<Boxed<F>>() != nullptr;
  }
  static F From(const Value& v) {
    if (v.IsNull()) return {};
    if (auto sf = v.AsHost<ScriptFunction>()) return CallbackShape<F>::Make(std::move(sf));
    if (auto b = v.AsHost<Boxed<F>>()) return b->Get();
    ThrowConvert(v, Type(), "std::function");
  }
  static Value To(const F& fn) {
    if (!fn) return Value();
    if (ScriptFunction* sf = CallbackShape<F>::ScriptOf(fn))
      return Value(std::static_pointer_cast<HostObject>(sf->shared_from_this()));
    return Value::Box(fn);
  }
};

// Delegates from script functions: keyed by the function's identity, so the
// same function makes an equal delegate and Off(f) removes what On(f) added.
inline constexpr uint64_t kScriptDelegateKey = 0x53637269707446ull;

template <class R, class... A>
Delegate<R(A...)> ScriptDelegate(std::shared_ptr<ScriptFunction> f) {
  if (!f) return {};
  const void* id = f->Identity();
  return Delegate<R(A...)>::Keyed(id, kScriptDelegateKey, ScriptCallback<R, A...>{std::move(f)});
}

template <class R, class... A>
struct StackArg<Delegate<R(A...)>> {
  using D = Delegate<R(A...)>;
  static bool Get(CallStack& s, int i, D& out) {
    std::shared_ptr<ScriptFunction> f;
    if (!s.GetFunction(i, f)) return false;
    out = ScriptDelegate<R, A...>(std::move(f));
    return true;
  }
  static void Push(CallStack& s, const D&) { s.PushNil(); }  // callbacks are assigned, never read
};

template <class R, class... A>
struct Arg<Delegate<R(A...)>> {
  using D = Delegate<R(A...)>;
  static const TypeInfo* Type() { return TypeRegistry::Of<D>(); }
  static bool Accepts(const Value& v) {
    return v.IsNull() || v.AsHost<ScriptFunction>() != nullptr || v.AsHost<Boxed<D>>() != nullptr;
  }
  static D From(const Value& v) {
    if (v.IsNull()) return {};
    if (auto sf = v.AsHost<ScriptFunction>()) return ScriptDelegate<R, A...>(std::move(sf));
    if (auto b = v.AsHost<Boxed<D>>()) return b->Get();
    ThrowConvert(v, Type(), "engine::Delegate");
  }
  static Value To(const D&) { return Value(); }
};

// An out parameter in a Value call: the caller passes a placeholder, which is ignored.
template <class T>
struct Arg<Out<T>> {
  static const TypeInfo* Type() { return Arg<T>::Type(); }
  static bool Accepts(const Value&) { return true; }
  static Out<T> From(const Value&) { return Out<T>{}; }
};
// ---- the thunks ----

// A stack thunk's answer: how many results it pushed, or kNoMatch when the
// arguments do not convert (nothing was called, nothing pushed).
inline constexpr int kNoMatch = -1;

using StackInvoke = std::function<int(void* self, CallStack& stack)>;
using StackGet = std::function<void(void* self, CallStack& stack)>;
using StackSet = std::function<bool(void* self, CallStack& stack)>;  // value is argument 0

// How a stack call stores a parameter declared as A: as StoredArg<A>, except
// that a std::string_view stays a view of the script's bytes for the call.
template <class A>
using StackStored =
    std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, std::string_view>, std::string_view, StoredArg<A>>;

template <class A>
decltype(auto) StackPass(StackStored<A>& stored) {
  if constexpr (std::is_same_v<StackStored<A>, std::string_view>) {
    return static_cast<std::string_view>(stored);
  } else {
    return PassArg<A>(stored);
  }
}

// Number of arguments the caller passes for parameters A... (outs excluded).
template <class... A>
constexpr int InCount() {
  return (0 + ... + (IsOut<StoredArg<A>>::value ? 0 : 1));
}

template <class... A, size_t... I>
bool ReadArgs([[maybe_unused]] CallStack& s, std::tuple<StackStored<A>...>& args, std::index_sequence<I...>) {
  [[maybe_unused]] int pos = 0;
  [[maybe_unused]] auto one = [&](auto& slot) -> bool {
    using S = std::remove_cvref_t<decltype(slot)>;
    if constexpr (IsOut<S>::value) {
      return true;
    } else {
      return StackArg<S>::Get(s, pos++, slot);
    }
  };
  return (true && ... && one(std::get<I>(args)));
}

template <class... A, size_t... I>
int PushOuts(CallStack& s, std::tuple<StackStored<A>...>& args, std::index_sequence<I...>) {
  int n = 0;
  [[maybe_unused]] auto one = [&](auto& slot) {
    using S = std::remove_cvref_t<decltype(slot)>;
    if constexpr (IsOut<S>::value) {
      StackArg<typename IsOut<S>::Element>::Push(s, slot.value);
      ++n;
    }
  };
  (one(std::get<I>(args)), ...);
  return n;
}

// Pushes a member's result.
template <class R>
void PushResult(CallStack& s, R&& r) {
  using S = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<S, const char*> || std::is_same_v<S, char*>) {
    if (r) s.PushString(r);
    else s.PushNil();
  } else if constexpr (std::is_same_v<S, std::string_view>) {
    s.PushString(r);
  } else {
    StackArg<S>::Push(s, r);
  }
}

template <class R, class... A, class Call>
int CallFromStack(Call& call, CallStack& s) {
  if (s.ArgCount() != InCount<A...>()) return kNoMatch;
  std::tuple<StackStored<A>...> args;
  if (!ReadArgs<A...>(s, args, std::index_sequence_for<A...>{})) return kNoMatch;
  int n = 0;
  if constexpr (std::is_void_v<R>) {
    std::apply([&](auto&... a) { call(StackPass<A>(a)...); }, args);
  } else {
    PushResult<R>(s, std::apply([&](auto&... a) -> decltype(auto) { return call(StackPass<A>(a)...); }, args));
    n = 1;
  }
  if constexpr (((IsOut<StoredArg<A>>::value) || ...)) n += PushOuts<A...>(s, args, std::index_sequence_for<A...>{});
  return n;
}

// ---- plain members ----
// A member whose parameters are all plain (numbers, booleans, enumerations,
// text) and whose result is plain or none (no out parameter) also gets a plain
// thunk: a function pointer that takes its arguments from the slots the
// binding read, calls, and pushes its result through PlainVm. No CallStack, no
// std::function, no boxing: the binding uses it for a method without
// overloads. The conversion is the exact one above: a number parameter takes
// a number (an integer parameter an integral number in range; a numeric
// string stays a string), a boolean parameter a boolean, a text parameter a
// string or nil ("") - a std::string_view one as a view of the script's bytes.

// The slot kind a plain type is read as (kOther: not plain).
template <class T>
inline constexpr StackSlot::Kind kPlainKind =
    std::is_same_v<T, bool>                                                   ? StackSlot::kBool
    : (std::is_arithmetic_v<T> || std::is_enum_v<T>)                          ? StackSlot::kNumber
    : (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) ? StackSlot::kString
                                                                              : StackSlot::kOther;

template <class R, class... A>
inline constexpr bool kIsPlain = (std::is_void_v<R> || kPlainKind<std::remove_cvref_t<R>> != StackSlot::kOther) &&
                                 (true && ... && (kPlainKind<StackStored<A>> != StackSlot::kOther));

template <class T>
double PlainResult(const T& v) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<double>(static_cast<int64_t>(v));
  } else {
    return static_cast<double>(v);
  }
}

template <class T>
[[gnu::always_inline]] inline bool PlainRead(const StackSlot& s, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (s.kind != StackSlot::kBool) return false;
    out = s.boolean;
    return true;
  } else if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>) {
    if (s.kind == StackSlot::kString) {
      out = T(s.text, s.size);
      return true;
    }
    if (s.kind != StackSlot::kNil) return false;
    out = T();
    return true;
  } else {
    if (s.kind != StackSlot::kNumber) return false;
    return NumberTo(s.number, out);
  }
}

template <class T>
[[gnu::always_inline]] inline void PlainPush(PlainOut& out, void* vm, const PlainVm& api, const T& v) {
  using S = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<S, bool>) {
    out.kind = StackSlot::kBool;
    out.boolean = v;
  } else if constexpr (std::is_same_v<S, std::string> || std::is_same_v<S, std::string_view>) {
    api.push_string(vm, v.data(), v.size());
    out.kind = StackSlot::kOther;
  } else {
    out.kind = StackSlot::kNumber;
    out.number = PlainResult<S>(v);
  }
}

// The plain thunk of `call` (a builder's call form, callable as call(self, a...)):
// takes the arguments from `args` (one slot per parameter, read by the
// binding) and gives its result in `out` (a text result is pushed on `vm`);
// returns the result count (0 or 1) or kNoMatch when an argument does not
// convert (nothing was called, nothing pushed). The caller has checked the count.
template <class Call, class R, class... A>
int PlainThunk(const void* callee, [[maybe_unused]] void* self, [[maybe_unused]] const StackSlot* args,
               [[maybe_unused]] PlainOut& out, [[maybe_unused]] void* vm, [[maybe_unused]] const PlainVm& api) {
  const Call& call = *static_cast<const Call*>(callee);
  return [&]<size_t... I>(std::index_sequence<I...>) -> int {
    [[maybe_unused]] std::tuple<StackStored<A>...> v;
    if (!(true && ... && PlainRead(args[I], std::get<I>(v)))) return kNoMatch;
    if constexpr (std::is_void_v<R>) {
      call(self, StackPass<A>(std::get<I>(v))...);
      out.kind = StackSlot::kNil;
      return 0;
    } else {
      PlainPush(out, vm, api, call(self, StackPass<A>(std::get<I>(v))...));
      return 1;
    }
  }(std::index_sequence_for<A...>{});
}

}  // namespace reflection
}  // namespace engine
