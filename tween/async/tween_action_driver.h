#pragma once
// The pooled driver of a handle tween, generic over its user state TState.
// The driver owns the status machine (NotPrepared -> Prepared -> Running ->
// Succeed or Cancelled -> back to NotPrepared in its pool), the elapsed time,
// the 16-bit token that makes old handles stale, the ticker registration, the
// completion continuations and the return to its pool. What a tween does is
// in four static hooks per state type (TweenAction<TState>): start, update,
// complete and pre-release. Callers hold a TweenOperation, never the driver.
// Main thread only.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/async/lit_task.h"
#include "core/async/token_allocator.h"
#include "core/pool/pool_exception.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "tween/async/ease_funcs.h"
#include "tween/async/tween_ticker.h"

namespace VK::TweenAsync {

enum class TweenStatus : int32_t { NotPrepared = 0, Prepared = 1, Running = 2, Succeed = 3, Cancelled = 4 };

const char* TweenStatusName(TweenStatus status);

// Duration, ease and time-scale mode of one run.
struct TweenOptions {
  TweenOptions() = default;
  // Linear ease, following the engine's time scale.
  explicit TweenOptions(float duration_) : duration(duration_), _ease(EaseFuncs::Linear) {}

  // The stored ease; an options record without one takes the linear ease.
  EaseFunction ease() {
    if (!_ease) _ease = EaseFuncs::Linear;
    return _ease;
  }
  void set_ease(EaseFunction ease) { _ease = ease; }

  float duration = 0.0f;
  EaseFunction _ease;
  bool ignoreTimeScale = false;
};

// The driver's view of one run, handed to the hooks as a copy.
struct ActionState {
  ActionState() = default;
  ActionState(float duration, EaseFunction ease) : _duration(duration), _ease(ease) {}

  TweenStatus status() const { return _status; }
  float duration() const { return _duration; }
  float elapsedTime() const { return _elapsedTime; }

  float _duration = 0.0f;
  EaseFunction _ease;
  TweenStatus _status = TweenStatus::NotPrepared;
  float _elapsedTime = 0.0f;

  // Stores the status and the time in one write. The hooks' copies read the
  // two back in one read, which a narrower write just before would stall.
  void StoreStatusAndTime(TweenStatus status, float elapsedTime) {
    static_assert(offsetof(ActionState, _elapsedTime) == offsetof(ActionState, _status) + sizeof(int32_t));
    struct Pair {
      TweenStatus status;
      float elapsedTime;
    };
    const uint64_t bits = std::bit_cast<uint64_t>(Pair{status, elapsedTime});
    std::memcpy(reinterpret_cast<char*>(this) + offsetof(ActionState, _status), &bits, sizeof bits);
  }
};

// What a TweenOperation needs of a driver.
class ITweenActionDriver {
 public:
  virtual ~ITweenActionDriver() = default;
  virtual void RanToEnd() = 0;
  virtual void Cancel() = 0;
  virtual bool paused() const = 0;
  virtual void set_paused(bool paused) = 0;
  virtual int16_t token() const = 0;
  virtual float duration() const = 0;
  virtual float elapsedTime() const = 0;
  virtual void set_elapsedTime(float value) = 0;
  virtual void set_autoRelease(bool value) = 0;
  virtual void Release() = 0;
  virtual bool IsCompleted() const = 0;
  virtual void Restart() = 0;
  virtual TweenStatus status() const = 0;
  // Runs `continuation` once on every later completion until the driver goes back to its pool.
  virtual void AddContinuation(std::function<void()> continuation) = 0;
  // The light task of the current run: one value source per run, taken at the first call.
  virtual VK::Async::LitTask RunTask() = 0;
};

namespace detail {
[[noreturn]] void ThrowPreparedOrRunning(TweenStatus status, int hashCode);
[[noreturn]] void ThrowStatus(TweenStatus need, TweenStatus current);
[[noreturn]] void ThrowNeedCompleted(TweenStatus status);
[[noreturn]] void ThrowPrepareStatus(TweenStatus status);
[[noreturn]] void ThrowNotAStatus(TweenStatus status);
[[noreturn]] void ThrowElapsedStatus(TweenStatus status);
[[noreturn]] void ThrowRestartAutoRelease();
int NextDriverHash();
// The last name of a type, without namespaces, enclosing types or template arguments.
std::string SimpleTypeName(const std::type_info& type);
// The value source of a run's light task (tween_operation.cpp): a source
// waiting on `driver`, with its token; and its completion.
VK::Async::ILitTaskValueSource* RequestRunSource(ITweenActionDriver* driver, int16_t* token);
void CompleteRunSource(VK::Async::ILitTaskValueSource* source, int16_t token);

// One run of one driver: the driver and its token when the run was named.
// A hook that calls out (a callback, a child's advance, a release) reads it
// before the call and asks afterwards whether the run is still going: the
// call may have completed, released or recycled its own driver.
struct HookRun {
  ITweenActionDriver* driver = nullptr;
  int16_t token = 0;
  // Still the same run (not released, not restarted, not recycled).
  bool Same() const { return driver && driver->token() == token; }
  // The same run and still running.
  bool Running() const { return Same() && driver->status() == TweenStatus::Running; }
};
// The run whose hook is being called (the innermost one). Two plain
// variables, each read and written whole: the update of every advance
// passes here, and a wide read of two narrow writes would stall it.
inline ITweenActionDriver* currentHookDriver = nullptr;
inline int16_t currentHookToken = 0;
// Names the run around one hook call.
class HookRunScope {
 public:
  HookRunScope(ITweenActionDriver* driver, int16_t token)
      : _savedDriver(currentHookDriver), _savedToken(currentHookToken) {
    currentHookDriver = driver;
    currentHookToken = token;
  }
  ~HookRunScope() {
    currentHookDriver = _savedDriver;
    currentHookToken = _savedToken;
  }
  HookRunScope(const HookRunScope&) = delete;
  HookRunScope& operator=(const HookRunScope&) = delete;

 private:
  ITweenActionDriver* _savedDriver;
  int16_t _savedToken;
};
}  // namespace detail

// The run whose start, complete or pre-release hook is being called: such a
// hook reads it at its start. The update hook, called on every advance,
// names no run: a state type whose update calls out keeps the run its start
// hook read (a run's updates always follow its start).
inline detail::HookRun CurrentHookRun() { return {detail::currentHookDriver, detail::currentHookToken}; }

namespace detail {
// One hook slot. The hook lives in a box counted by its callers (a plain
// count: main thread only), so that a hook which replaces its own slot
// while it runs stays alive until it returns, and a call copies nothing.
template <class Fn>
class HookSlot {
 public:
  HookSlot() = default;
  HookSlot(const HookSlot&) = delete;
  HookSlot& operator=(const HookSlot&) = delete;
  HookSlot& operator=(HookSlot&& o) noexcept {
    std::swap(_box, o._box);
    return *this;
  }
  ~HookSlot() { Drop(_box); }

  void Set(Fn fn) { Drop(std::exchange(_box, fn ? new Box{std::move(fn), 1} : nullptr)); }
  explicit operator bool() const { return _box != nullptr; }
  template <class... A>
  void operator()(A&... args) const {
    Box* box = _box;
    ++box->holders;
    struct Hold {
      Box* box;
      ~Hold() { Drop(box); }
    } hold{box};
    box->fn(args...);
  }

 private:
  struct Box {
    Fn fn;
    int holders;
  };
  static void Drop(Box* box) {
    if (box && --box->holders == 0) delete box;
  }
  Box* _box = nullptr;
};
}  // namespace detail

template <class TState>
class TweenActionDriver;
struct TweenOperation;

// The hook slots of one state type, and its entry to prepare tweens.
template <class TState>
class TweenAction {
 public:
  using OnStart = std::function<void(TState&)>;
  using OnUpdate = std::function<void(ActionState, TState&)>;
  using OnComplete = std::function<void(ActionState, TState&)>;
  using OnPreRelease = std::function<void(ActionState, TState&)>;

  // Each replaces its slot's hook (the last registration wins).
  static void RegisterStart(OnStart hook) {
    Slots().onStart.Set(std::move(hook));
    NoteFilled();
  }
  static void RegisterUpdate(OnUpdate hook) {
    Slots().onUpdate.Set(std::move(hook));
    _updateFn = nullptr;
    _typedRun = nullptr;
    NoteFilled();
  }
  // A hook without captures is kept as a plain function too: the update
  // runs on every advance, and a direct call is the cheapest. A lambda
  // without captures is known by its type: the ticker then steps this
  // type's tweens in one loop with the hook compiled into it.
  using UpdateFn = void (*)(ActionState, TState&);
  template <class F>
    requires std::is_convertible_v<F, UpdateFn>
  static void RegisterUpdate(F hook) {
    const UpdateFn fn = hook;
    Slots().onUpdate.Set(OnUpdate(fn));  // empty for a null function
    _updateFn = fn;
    if constexpr (std::is_class_v<F> && std::is_empty_v<F> && std::is_default_constructible_v<F>) {
      _typedRun = &TweenActionDriver<TState>::template TickRunWith<F>;
    } else {
      _typedRun = nullptr;
    }
    NoteFilled();
  }
  // The ticker's run for this type with the update hook compiled in; null
  // when the hook is not known by its type.
  using TickRunFn = TweenTicker::TickAction::RunFn;
  static TickRunFn TypedRun() { return _typedRun; }
  static void RegisterComplete(OnComplete hook) {
    Slots().onComplete.Set(std::move(hook));
    NoteFilled();
  }
  static void RegisterPreRelease(OnPreRelease hook) {
    Slots().onPreRelease.Set(std::move(hook));
    NoteFilled();
  }

  // A prepared tween of this state type, as a handle (defined with TweenOperation).
  static TweenOperation Prepare(TState state, TweenOptions options);

  // Each asks its bit inline and calls out of line, so a tween without
  // hooks pays a test per slot and nothing else.
  // Each names the run (`driver`, `token`) for the hook it calls, the update excepted (see CurrentHookRun).
  static void Start(TState& state, ITweenActionDriver* driver, int16_t token) {
    if (Has(kStart)) [[unlikely]]
      CallStart(state, driver, token);
  }
  static void Update(const ActionState& actionState, TState& state, ITweenActionDriver* driver, int16_t token) {
    if (Has(kUpdate)) CallUpdate(actionState, state, driver, token);
  }
  static void Complete(const ActionState& actionState, TState& state, ITweenActionDriver* driver, int16_t token) {
    if (Has(kComplete)) [[unlikely]]
      CallComplete(actionState, state, driver, token);
  }
  static void PreRelease(const ActionState& actionState, TState& state, ITweenActionDriver* driver, int16_t token) {
    if (Has(kPreRelease)) [[unlikely]]
      CallPreRelease(actionState, state, driver, token);
  }
  static bool HasComplete() { return Has(kComplete); }
  static bool HasPreRelease() { return Has(kPreRelease); }

 private:
  struct HookSlots {
    detail::HookSlot<OnStart> onStart;
    detail::HookSlot<OnUpdate> onUpdate;
    detail::HookSlot<OnComplete> onComplete;
    detail::HookSlot<OnPreRelease> onPreRelease;
  };
  static HookSlots& Slots() {
    static HookSlots* slots = [] {
      auto* s = new HookSlots();
      TweenTicker::RegisterClassReset([s] {
        *s = HookSlots();
        _filled = 0;
        _updateFn = nullptr;
        _typedRun = nullptr;
      });
      return s;
    }();
    return *slots;
  }
  // Which slots hold a hook, one bit each: every advance and completion asks,
  // and most state types fill few slots or none.
  enum : uint32_t { kStart = 1, kUpdate = 2, kComplete = 4, kPreRelease = 8 };
  static bool Has(uint32_t slot) { return (_filled & slot) != 0; }
  static void NoteFilled() {
    const HookSlots& s = Slots();
    _filled = (s.onStart ? kStart : 0u) | (s.onUpdate ? kUpdate : 0u) | (s.onComplete ? kComplete : 0u) |
              (s.onPreRelease ? kPreRelease : 0u);
  }
  static inline uint32_t _filled = 0;
  static inline UpdateFn _updateFn = nullptr;
  static inline TickRunFn _typedRun = nullptr;
  // A slot's hook may replace itself while it runs: its slot keeps it alive
  // until it returns (a plain function needs nothing).
  [[gnu::noinline]] static void CallStart(TState& state, ITweenActionDriver* driver, int16_t token) {
    detail::HookRunScope run(driver, token);
    Slots().onStart(state);
  }
  static void CallUpdate(const ActionState& actionState, TState& state, ITweenActionDriver*, int16_t) {
    if (const UpdateFn fn = _updateFn) {
      fn(actionState, state);
      return;
    }
    CallUpdateFunction(actionState, state);
  }
  [[gnu::noinline]] static void CallUpdateFunction(const ActionState& actionState, TState& state) {
    Slots().onUpdate(actionState, state);
  }
  [[gnu::noinline]] static void CallComplete(const ActionState& actionState, TState& state, ITweenActionDriver* driver,
                                             int16_t token) {
    detail::HookRunScope run(driver, token);
    Slots().onComplete(actionState, state);
  }
  [[gnu::noinline]] static void CallPreRelease(const ActionState& actionState, TState& state, ITweenActionDriver* driver,
                                               int16_t token) {
    detail::HookRunScope run(driver, token);
    Slots().onPreRelease(actionState, state);
  }
};

template <class TState>
class TweenActionDriver final : public ITweenActionDriver, public VK::Async::ITracableObject {
 public:
  TweenActionDriver()
      : _tickAction(this, &TweenActionDriver::TickThunk, &TweenActionDriver::TickRun),
        _hashCode(detail::NextDriverHash()) {}
  TweenActionDriver(const TweenActionDriver&) = delete;
  TweenActionDriver& operator=(const TweenActionDriver&) = delete;

  // A driver from this type's pool (a new one when it is empty), prepared with the next token.
  static TweenActionDriver* Prepare(TState state, TweenOptions options) {
    auto& st = Statics();
    TweenActionDriver* driver = st.pool.Request();
    driver->PrepareRun(std::move(state), options, st.tokens.Next());
    return driver;
  }

  // Idle drivers of this type / drivers made so far.
  static int PoolCount() { return Statics().pool.Count(); }
  static int CreatedCount() { return static_cast<int>(Statics().pool.created.size()); }

  // ---- ITweenActionDriver ----
  // Each hook may end, release or recycle this driver: after one returns,
  // the driver goes on only while the run it started with is still running.
  void RanToEnd() override {
    const int16_t run = _token;
    if (_actionState._status == TweenStatus::Prepared) {
      ChangeToRunning();
      if (!StillRunning(run)) return;
    }
    if (_actionState._status != TweenStatus::Running) detail::ThrowStatus(TweenStatus::Running, _actionState._status);
    _actionState._elapsedTime = _actionState._duration;
    TweenAction<TState>::Update(_actionState, _userState, this, run);
    if (!StillRunning(run)) return;
    SucceedToEnd();
  }
  void Cancel() override {
    AssertPreparedOrRunning();
    _actionState._status = TweenStatus::Cancelled;
    FireCompletion();
  }
  bool paused() const override { return _paused; }
  void set_paused(bool paused) override {
    if (paused == _paused) return;
    if (_actionState._status == TweenStatus::NotPrepared) detail::ThrowNotAStatus(TweenStatus::NotPrepared);
    _paused = paused;
    if (paused) {
      UnregisterTick();
    } else {
      RegisterTick();
    }
  }
  int16_t token() const override { return _token; }
  float duration() const override { return _actionState._duration; }
  float elapsedTime() const override { return _actionState._elapsedTime; }
  void set_elapsedTime(float value) override { Advance(value); }
  void set_autoRelease(bool value) override { _autoRelease = value; }
  void Release() override {
    if (!IsCompleted()) detail::ThrowNeedCompleted(_actionState._status);
    const int16_t run = _token;
    TweenAction<TState>::PreRelease(_actionState, _userState, this, run);
    if (_token != run) return;  // released or restarted by its own hook
    UnregisterTick();
    _continuations.clear();
    BackToPool();
  }
  bool IsCompleted() const override {
    return _actionState._status == TweenStatus::Succeed || _actionState._status == TweenStatus::Cancelled;
  }
  void Restart() override {
    if (!IsCompleted()) detail::ThrowNeedCompleted(_actionState._status);
    if (_autoRelease) detail::ThrowRestartAutoRelease();
    _actionState._elapsedTime = 0.0f;
    _token = Statics().tokens.Next();
    _actionState._status = TweenStatus::Prepared;
  }
  TweenStatus status() const override { return _actionState._status; }
  void AddContinuation(std::function<void()> continuation) override { _continuations.push_back(std::move(continuation)); }
  VK::Async::LitTask RunTask() override {
    if (!_runSource) _runSource = detail::RequestRunSource(this, &_runSourceToken);
    return VK::Async::LitTask(_runSource, _runSourceToken);
  }

  // ---- the rest ----
  bool IsCancelled() const { return _actionState._status == TweenStatus::Cancelled; }
  bool autoRelease() const { return _autoRelease; }
  // The state type's simple name, for diagnostics.
  std::string DebugNameId() const { return detail::SimpleTypeName(typeid(TState)); }
  const TState& userState() const { return _userState; }
  bool isTickRegistered() const { return _tickAction.Registered(); }
  int hashCode() const { return _hashCode; }

  // The tick entry.
  void Tick(const TweenTicker::TickData& data) { TickWith<GenericStep>(data); }

  // The ticker's run over this type's entries from `index` on, with the update
  // hook known by its type (see TweenAction::RegisterUpdate).
  template <class F>
  static size_t TickRunWith(size_t index, const TweenTicker::TickData& data) {
    return RunOfThisType<TypedStep<F>>(index, data);
  }

 private:
  // An auto-allocating pool of this type's drivers that owns every driver it
  // made (idle or running), so a driver lives from its first request to the
  // engine reset. Idle drivers form an intrusive last-in-first-out list
  // threaded through the drivers themselves, and each knows whether it is
  // idle: requesting and releasing touch only the driver at hand (no
  // container, no hashing), so finishing many tweens in one frame costs the
  // same per tween as finishing one. A second release is refused as by every
  // pool.
  class DriverPool {
   public:
    // The last released driver; a new one when none is idle.
    TweenActionDriver* Request() {
      TweenActionDriver* driver = _idle;
      if (!driver) {
        created.push_back(std::make_unique<TweenActionDriver>());
        return created.back().get();
      }
      _idle = driver->_nextIdle;
      driver->_nextIdle = nullptr;
      driver->_isIdle = false;
      --_count;
      return driver;
    }
    // PoolException DuplicateRelease for a driver already idle.
    void Release(TweenActionDriver* driver) {
      if (driver->_isIdle) throw VK::CommonUtils::PoolException(VK::CommonUtils::PoolExceptionType::DuplicateRelease);
      driver->_isIdle = true;
      driver->_nextIdle = _idle;
      _idle = driver;
      ++_count;
    }
    // Idle drivers.
    int Count() const { return _count; }
    // Forgets every driver, idle or not (the engine reset frees them all).
    void Clear() {
      _idle = nullptr;
      _count = 0;
      created.clear();
    }
    std::vector<std::unique_ptr<TweenActionDriver>> created;

   private:
    TweenActionDriver* _idle = nullptr;
    int _count = 0;
  };
  struct TypeStatics {
    DriverPool pool;
    VK::Async::CompilerServices::TokenAllocator tokens;
  };
  // Read on every prepare and release: once made, one load away.
  static TypeStatics& Statics() {
    if (TypeStatics* statics = _statics) [[likely]]
      return *statics;
    return MakeStatics();
  }
  [[gnu::noinline]] static TypeStatics& MakeStatics() {
    static TypeStatics* statics = [] {
      auto* s = new TypeStatics();
      // Runs after the tick list was cleared, so no freed driver stays listed.
      TweenTicker::RegisterClassReset([s] {
        s->pool.Clear();
        s->tokens = {};
      });
      return s;
    }();
    _statics = statics;
    return *statics;
  }
  static inline TypeStatics* _statics = nullptr;

  static void TickThunk(void* self, const TweenTicker::TickData& data) {
    static_cast<TweenActionDriver*>(self)->Tick(data);
  }

  // How an advance calls the update hook: through its slot, or a hook known
  // by its type called directly. Current() says whether the step still
  // matches the registered hook (a hook may register another one).
  // kCopyReadsState: the hook reads its copy of the action state from memory
  // (the status and time are then stored in one write, see StoreStatusAndTime).
  struct GenericStep {
    static constexpr bool kCopyReadsState = true;
    static bool Current() { return TweenAction<TState>::TypedRun() == nullptr; }
    static void Update(const ActionState& a, TState& s, ITweenActionDriver* d, int16_t token) {
      TweenAction<TState>::Update(a, s, d, token);
    }
  };
  template <class F>
  struct TypedStep {
    static constexpr bool kCopyReadsState = false;
    static bool Current() { return TweenAction<TState>::TypedRun() == &TickRunWith<F>; }
    static void Update(const ActionState& a, TState& s, ITweenActionDriver*, int16_t) { F{}(a, s); }
  };

  // The ticker's run: this entry and the ones right after it of the same
  // type, each ticked as alone (guarded, the list read again after each),
  // while the update hook stays the one the step was made for.
  static size_t TickRun(size_t index, const TweenTicker::TickData& data) {
    if (const auto typed = TweenAction<TState>::TypedRun()) return typed(index, data);
    return RunOfThisType<GenericStep>(index, data);
  }
  template <class Step>
  static size_t RunOfThisType(size_t i, const TweenTicker::TickData& data) {
    const auto& list = TweenTicker::WalkList();
    for (; i < list.size(); ++i) {
      TweenTicker::TickAction* a = list[i];
      if (!a) continue;
      if (a->fn() != &TickThunk || !Step::Current()) [[unlikely]]
        break;
      try {
        static_cast<TweenActionDriver*>(a->target())->template TickWith<Step>(data);
      } catch (...) {
        engine::Debug::LogException(std::current_exception());
      }
    }
    return i;
  }
  template <class Step>
  [[gnu::always_inline]] void TickWith(const TweenTicker::TickData& data) {
    // A running tween that is not paused (nearly all of them) tests its status once.
    if (_actionState._status != TweenStatus::Running || _paused) [[unlikely]] {
      AssertPreparedOrRunning();
      if (_paused) return;
      Advance<Step>(_actionState._elapsedTime + Delta(data));
      return;
    }
    Advance<Step, true>(_actionState._elapsedTime + Delta(data));
  }
  float Delta(const TweenTicker::TickData& data) const {
    return _ignoreTimeScale ? data.unscaledDeltaTime() : data.scaledDeltaTime();
  }

  void PrepareRun(TState state, TweenOptions options, int16_t token) {
    if (_actionState._status != TweenStatus::NotPrepared) detail::ThrowPrepareStatus(_actionState._status);
    // A NaN length would never be reached: such a tween lasts 0 and completes on its first advance.
    if (options.duration != options.duration) options.duration = 0.0f;
    _tweenOptions = options;
    _ignoreTimeScale = options.ignoreTimeScale;
    _actionState = ActionState(options.duration, options.ease());
    _userState = std::move(state);
    _paused = false;
    _token = token;
    _actionState._status = TweenStatus::Prepared;
    _autoRelease = true;
    RegisterTick();
  }

  void RegisterTick() {
    if (!_tickAction.Registered()) TweenTicker::AddTick(_tickAction);
  }
  [[gnu::always_inline]] void UnregisterTick() {
    if (_tickAction.Registered()) TweenTicker::RemoveTick(_tickAction);
  }

  void AssertPreparedOrRunning() const {
    const TweenStatus s = _actionState._status;
    if (s != TweenStatus::Prepared && s != TweenStatus::Running) detail::ThrowPreparedOrRunning(s, _hashCode);
  }

  void ChangeToRunning() {
    if (_actionState._status != TweenStatus::Prepared) detail::ThrowStatus(TweenStatus::Prepared, _actionState._status);
    _actionState._status = TweenStatus::Running;
    TweenAction<TState>::Start(_userState, this, _token);
  }
  // The run of token `run` is still this driver's and still running.
  bool StillRunning(int16_t run) const { return _token == run && _actionState._status == TweenStatus::Running; }

  // Setting the elapsed time, inlined into the tick: the walk over many
  // ending tweens makes one call per tween.
  // kRunning: the caller has seen the status Running.
  template <class Step = GenericStep, bool kRunning = false>
  [[gnu::always_inline]] void Advance(float value) {
    const TweenStatus s = kRunning ? TweenStatus::Running : _actionState._status;
    if (s != TweenStatus::Running && s != TweenStatus::Prepared) detail::ThrowElapsedStatus(s);
    const int16_t run = _token;
    if (s == TweenStatus::Prepared) [[unlikely]] {
      ChangeToRunning();
      if (!StillRunning(run)) return;
    }
    // Running already, or made so just now (the run is still going).
    if constexpr (Step::kCopyReadsState) {
      _actionState.StoreStatusAndTime(TweenStatus::Running, value);
    } else {
      _actionState._elapsedTime = value;
    }
    try {
      Step::Update(_actionState, _userState, this, run);
      if (!StillRunning(run)) [[unlikely]]
        return;
      // Not below the duration: a zero-length tween completes on any advance.
      if (_actionState._elapsedTime >= _actionState._duration) [[unlikely]]
        SucceedFromAdvance();
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
      // A failed release keeps the token, and its cancel raises the status error.
      if (_token == run) Cancel();
    }
  }
  // Out of line: the advance that ends a tween is one of many, and the
  // completion's code would crowd the advance of all the others.
  [[gnu::noinline]] void SucceedFromAdvance() { SucceedToEnd(); }
  [[gnu::always_inline]] void SucceedToEnd() {
    AssertPreparedOrRunning();
    _actionState._status = TweenStatus::Succeed;
    FireCompletion();
  }

  // A plain delay, awaited by nobody, finishes without a call or a guard:
  // nothing runs between the status change and its return to the pool, so
  // it is still completed, off the tick list and without continuations.
  // Anything with hooks or continuations takes the full way, out of line.
  [[gnu::always_inline]] void FireCompletion() {
    UnregisterTick();
    if (TweenAction<TState>::HasComplete() || !_continuations.empty() || _runSource) [[unlikely]] {
      // Not when a hook released, restarted or recycled this driver.
      if (!NotifyCompleted()) return;
      if (_autoRelease) Release();
      return;
    }
    if (!_autoRelease) return;
    if (TweenAction<TState>::HasPreRelease()) [[unlikely]] {
      Release();
      return;
    }
    BackToPool();
  }
  // The last step of a release.
  // The last step of a release. A run's task was completed with the run; one
  // still open (never the case on the usual ways) is completed once the driver is idle.
  [[gnu::always_inline]] void BackToPool() {
    _token = 0;
    Statics().pool.Release(this);
    _actionState._status = TweenStatus::NotPrepared;
    _userState = TState();
    if (_runSource) [[unlikely]]
      detail::CompleteRunSource(std::exchange(_runSource, nullptr), _runSourceToken);
  }
  // The complete hook, the continuations, then the run's task; false as
  // soon as one of them released, restarted or recycled this driver.
  [[gnu::noinline]] bool NotifyCompleted() {
    const int16_t run = _token;
    if (TweenAction<TState>::HasComplete()) {
      CompleteGuarded(run);
      if (_token != run) return false;
    }
    if (!_continuations.empty() && !RunContinuations(run)) return false;
    if (_runSource) {
      detail::CompleteRunSource(std::exchange(_runSource, nullptr), _runSourceToken);
      if (_token != run) return false;
    }
    return true;
  }
  void CompleteGuarded(int16_t run) {
    try {
      TweenAction<TState>::Complete(_actionState, _userState, this, run);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  bool RunContinuations(int16_t run) {
    // By index against the count read again: a continuation may add another one.
    for (size_t i = 0; i < _continuations.size(); ++i) {
      try {
        std::function<void()> continuation = _continuations[i];  // kept alive while the list changes
        if (continuation) continuation();
      } catch (...) {
        engine::Debug::LogException(std::current_exception());
      }
      if (_token != run) return false;
    }
    return true;
  }

  // What a tick, an advance, a completion and a release read and write comes
  // first, packed, from the tick callback on, with a small user state
  // beside it: the walk over many drivers touches as few cache lines as it can.
  TweenTicker::TickAction _tickAction;
  ActionState _actionState;
  bool _paused = false;
  bool _ignoreTimeScale = false;  // the options' flag, read on every tick
  bool _autoRelease = false;
  bool _isIdle = false;  // in the pool
  int16_t _token = 0;
  TState _userState{};
  TweenActionDriver* _nextIdle = nullptr;  // the pool's next idle driver
  std::vector<std::function<void()>> _continuations;
  VK::Async::ILitTaskValueSource* _runSource = nullptr;  // the current run's task, once asked for
  int16_t _runSourceToken = 0;
  TweenOptions _tweenOptions;
  int _hashCode;
};

}  // namespace VK::TweenAsync
