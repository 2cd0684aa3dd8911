// Hooks that act on whoever called them: a callback, a completion hook, an
// awaiter, a binding pass or a composite's child that cancels or completes
// its own tween, cancels its parent, destroys its owner or starts new
// tweens that take the recycled drivers. After each call out the driver
// must check that the run is still its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "platform/engine/objects/scene_object.h"
#include "tween/async/tween_behaviour_binding.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;
using Exts = TweenBehaviourBindingExts;

class HookReentryTest : public TweenFixture {
 public:
  // A capture too large for any small-buffer storage, read after the hook acted.
  static std::string LongText() { return std::string(200, 'x'); }
  static int Open() { return TweenTicker::Count(); }
};

// What a callback does to the run that called it, before it reads its capture.
struct SelfCase {
  const char* name;
  // Acts on `self` (the callback's own handle) and on `owner` (its bound object or parent composite).
  std::function<void(TweenOperation self, TweenOperation parent, engine::SceneObject* owner)> act;
  bool composite;  // the callback is the first child of a sequence `parent`
  bool bound;      // the callback (or its parent) is bound to `owner`
};

TEST_F(HookReentryTest, ACallbackThatEndsItsOwnRunSurvivesAndTheDriverStops) {
  const std::vector<SelfCase> cases = {
      {"cancels itself", [](TweenOperation self, TweenOperation, engine::SceneObject*) { self.Cancel(); }, false, false},
      {"runs itself to its end", [](TweenOperation self, TweenOperation, engine::SceneObject*) { self.RanToEnd(); },
       false, false},
      {"cancels its parent", [](TweenOperation, TweenOperation parent, engine::SceneObject*) { parent.Cancel(); }, true,
       false},
      {"runs its parent to its end",
       [](TweenOperation, TweenOperation parent, engine::SceneObject*) { parent.RanToEnd(); }, true, false},
      {"cancels its bindings",
       [](TweenOperation, TweenOperation, engine::SceneObject* owner) { TweenOperation::CancelAllBindings(owner); },
       false, true},
      {"cancels its parent's bindings",
       [](TweenOperation, TweenOperation, engine::SceneObject* owner) { TweenOperation::CancelAllBindings(owner); },
       true, true},
      {"destroys its bound object",
       [](TweenOperation, TweenOperation, engine::SceneObject* owner) { engine::DestroyImmediate(owner); }, false,
       true},
      {"destroys its parent's bound object",
       [](TweenOperation, TweenOperation, engine::SceneObject* owner) { engine::DestroyImmediate(owner); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* owner = engine::SceneObject::Create("Owner");
    const engine::Ref<engine::SceneObject> alive(owner);
    std::string seen;
    TweenOperation self, parent;
    int calls = 0;
    const std::string text = LongText();
    self = TweenOperation::Callback([&, text, owner] {
      ++calls;
      c.act(self, parent, owner);
      seen = text;  // the capture is still there
    });
    TweenOperation outer = self;
    if (c.composite) outer = parent = TweenOperation::Sequence(self, TweenOperation::Delay(1.0f));
    if (c.bound) Exts::Bind(outer, owner);
    Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, text);
    EXPECT_TRUE(self.isCompleted());
    if (c.composite) {
      EXPECT_TRUE(parent.isCompleted());
    }
    Step(2.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(outer.isCompleted());
    EXPECT_EQ(Open(), 0);
    if (alive.Get()) engine::DestroyImmediate(alive.Get());
  }
}

TEST_F(HookReentryTest, ACallbackThatRunsItselfToItsEndCompletesOnceWithoutErrors) {
  int calls = 0;
  TweenOperation self;
  bool succeeded = false;
  self = TweenOperation::Callback([&] {
    ++calls;
    self.RanToEnd();
  });
  auto task = self.Task();
  Step(0.1f);
  succeeded = task.IsCompleted();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(self.isCompleted());
  EXPECT_EQ(CountLogs(engine::LogType::Exception, ""), 0);
}

TEST_F(HookReentryTest, ACallbackThatCancelsItselfAndStartsAnotherLeavesTheNewRunAlone) {
  int first = 0, second = 0;
  TweenOperation self, next;
  self = TweenOperation::Callback([&] {
    ++first;
    self.Cancel();
    next = TweenOperation::Callback([&] { ++second; });  // takes the recycled driver
  });
  Step(0.1f);
  EXPECT_EQ(first, 1);
  // Prepared in the walk, it runs in the same walk (it is appended to the ticker's list).
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(next.isCompleted());
  EXPECT_EQ(Open(), 0);
}

TEST_F(HookReentryTest, AChildThatCancelsItsParentAndStartsAnotherSequence) {
  TweenOperation parent, fresh;
  int freshCalls = 0;
  auto child = TweenOperation::Callback([&] {
    parent.Cancel();
    fresh = TweenOperation::Sequence(TweenOperation::Callback([&] { ++freshCalls; }), TweenOperation::Delay(1.0f));
  });
  parent = TweenOperation::Sequence(TweenOperation::Delay(0.5f), child, TweenOperation::Delay(1.0f));
  Step(0.6f);  // the parent's update runs the callback child to its end
  EXPECT_TRUE(parent.isCompleted());
  EXPECT_FALSE(fresh.isCompleted());  // not cancelled by its predecessor's error path
  Step(0.1f);
  EXPECT_EQ(freshCalls, 1);
  EXPECT_FALSE(fresh.isCompleted());
  Step(1.0f);
  EXPECT_TRUE(fresh.isCompleted());
  EXPECT_EQ(Open(), 0);
}

TEST_F(HookReentryTest, CompletionHooksAndAwaitersThatStartNewTweens) {
  // A completion hook of a probe that cancels its parent and starts another probe on the recycled driver.
  TweenOperation parent, next;
  ProbeFaults().onComplete = [&] {
    ProbeFaults().onComplete = nullptr;
    parent.Cancel();
    next = MakeProbe(2, 1.0f);
  };
  parent = TweenOperation::Parallel(MakeProbe(1, 0.5f), TweenOperation::Delay(2.0f));
  Step(0.6f);
  EXPECT_TRUE(parent.isCompleted());
  EXPECT_FALSE(next.isCompleted());
  Step(1.0f);
  EXPECT_TRUE(next.isCompleted());
  EXPECT_EQ(CountOf("2:complete:Succeed"), 1);
  EXPECT_EQ(Open(), 0);
}

VK::Async::Task<void> AwaitThen(TweenOperation op, std::function<void()> then) {
  co_await op.Task();
  then();
}

TEST_F(HookReentryTest, AnAwaiterThatCancelsTheParentOfWhatItAwaited) {
  TweenOperation parent, next;
  auto child = MakeProbe(1, 0.5f);
  parent = TweenOperation::Sequence(child, MakeProbe(2, 1.0f));
  int resumed = 0;
  auto task = AwaitThen(child, [&] {
    ++resumed;
    parent.Cancel();
    next = TweenOperation::Sequence(MakeProbe(3, 0.5f), MakeProbe(4, 0.5f));
  });
  Step(0.6f);
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(parent.isCompleted());
  EXPECT_FALSE(next.isCompleted());
  Step(1.1f);
  EXPECT_TRUE(next.isCompleted());
  EXPECT_EQ(CountOf("4:complete:Succeed"), 1);
  EXPECT_EQ(CountOf("2:complete:Cancelled"), 1);
  EXPECT_EQ(Open(), 0);
}

TEST_F(HookReentryTest, ABoundCallbackThatDestroysItsObjectLogsNothing) {
  auto* owner = engine::SceneObject::Create("Owner");
  int calls = 0;
  auto op = Exts::Bind(TweenOperation::Callback([&] {
                         ++calls;
                         engine::DestroyImmediate(owner);
                       }),
                       owner);
  Step(0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(op.isCompleted());
  EXPECT_EQ(CountLogs(engine::LogType::Exception, ""), 0);
}

TEST_F(HookReentryTest, TheEnablePassSurvivesCancelAllBindingsFromAnAwaiter) {
  auto* owner = engine::SceneObject::Create("Owner");
  owner->SetActive(false);
  auto ends = Exts::Bind(MakeProbe(1, 5.0f), owner, {BehaviourType::RanToEnd, BehaviourType::None, BehaviourType::None});
  std::vector<TweenOperation> others;
  for (int i = 0; i < 4; ++i) others.push_back(Exts::Bind(MakeProbe(10 + i, 5.0f), owner));
  int resumed = 0;
  auto task = AwaitThen(ends, [&] {
    ++resumed;
    TweenOperation::CancelAllBindings(owner);
  });
  owner->SetActive(true);  // the enable pass runs the first item to its end
  EXPECT_EQ(resumed, 1);
  auto* binding = owner->GetComponent<TweenBehaviourBinding>();
  EXPECT_TRUE(binding->enableBehaviours().empty());
  EXPECT_TRUE(binding->disableBehaviours().empty());
  EXPECT_TRUE(binding->destroyBehaviours().empty());
  for (auto& op : others) EXPECT_TRUE(op.isCompleted());
}

TEST_F(HookReentryTest, ABindDuringTheEnablePassOfALaterFrame) {
  auto* owner = engine::SceneObject::Create("Owner");
  // Completed items that the first Bind of a frame sweeps, ahead of the item that binds.
  std::vector<TweenOperation> done;
  for (int i = 0; i < 3; ++i) done.push_back(Exts::Bind(MakeProbe(i, 5.0f), owner));
  owner->SetActive(false);
  for (auto& op : done) op.Cancel();
  TweenOperation late;
  auto binder = TweenOperation::Callback([&] { late = Exts::Bind(MakeProbe(9, 5.0f), owner); });
  binder.set_paused(true);  // only the enable pass runs it
  Exts::Bind(binder, owner, {BehaviourType::RanToEnd, BehaviourType::None, BehaviourType::None});
  Step(0.1f);  // a later frame
  owner->SetActive(true);
  EXPECT_TRUE(binder.isCompleted());
  ASSERT_TRUE(late.isInitialized());
  EXPECT_FALSE(late.isCompleted());
  EXPECT_FALSE(late.paused());
  auto* binding = owner->GetComponent<TweenBehaviourBinding>();
  // The swept items are gone; the late item is kept for later enables.
  ASSERT_EQ(binding->enableBehaviours().size(), 1u);
  EXPECT_EQ(binding->enableBehaviours()[0].operation, late);
  owner->SetActive(false);
  EXPECT_TRUE(late.paused());
}

// Every hook a run calls out to, against every way of ending the run that
// called it: each case must leave the drivers consistent, log nothing and
// leave a tween started from the hook running its own full course.
TEST_F(HookReentryTest, EachHookEndsItsCallerEachWay) {
  enum class Hook { Callback, UpdateHook, CompleteHook, Awaiter, EnablePass };
  enum class Act { CancelParent, CompleteParent, DestroyOwner, CancelAndStartNew };
  const std::vector<std::pair<Hook, const char*>> hooks = {{Hook::Callback, "callback"},
                                                           {Hook::UpdateHook, "update hook"},
                                                           {Hook::CompleteHook, "complete hook"},
                                                           {Hook::Awaiter, "awaiter"},
                                                           {Hook::EnablePass, "enable pass"}};
  const std::vector<std::pair<Act, const char*>> acts = {{Act::CancelParent, "cancels its parent"},
                                                         {Act::CompleteParent, "completes its parent"},
                                                         {Act::DestroyOwner, "destroys the bound object"},
                                                         {Act::CancelAndStartNew, "cancels and starts anew"}};
  for (const auto& [hook, hookName] : hooks) {
    for (const auto& actCase : acts) {
      const Act act = actCase.first;  // a plain variable: clang 14 cannot capture a structured binding
      const char* const actName = actCase.second;
      SCOPED_TRACE(std::string(hookName) + " " + actName);
      auto* owner = engine::SceneObject::Create("Owner");
      const engine::Ref<engine::SceneObject> alive(owner);
      TweenOperation parent, fresh;
      int fired = 0;  // the hook acts on its first call only (an update hook is called again by a RanToEnd)
      const std::string capture = LongText();
      std::function<void()> body = [&, capture] {
        if (fired++) return;
        switch (act) {
          case Act::CancelParent: parent.Cancel(); break;
          case Act::CompleteParent: parent.RanToEnd(); break;
          case Act::DestroyOwner: engine::DestroyImmediate(owner); break;
          case Act::CancelAndStartNew:
            parent.Cancel();
            fresh = TweenOperation::Sequence(TweenOperation::Delay(1.0f), MakeProbe(8, 1.0f));
            break;
        }
        EXPECT_EQ(capture.size(), 200u);
      };
      TweenOperation victim;
      std::optional<VK::Async::Task<void>> awaiting;
      switch (hook) {
        case Hook::Callback:
        case Hook::EnablePass: victim = TweenOperation::Callback(body); break;
        case Hook::UpdateHook:
          ProbeFaults().onUpdate = [&](const ActionState&) { body(); };
          victim = MakeProbe(1, 0.5f);
          break;
        case Hook::CompleteHook:
          ProbeFaults().onComplete = body;
          victim = MakeProbe(1, 0.5f);
          break;
        case Hook::Awaiter:
          victim = MakeProbe(1, 0.5f);
          awaiting.emplace(AwaitThen(victim, body));
          break;
      }
      parent = TweenOperation::Sequence(victim, TweenOperation::Delay(1.0f));
      if (hook == Hook::EnablePass) {
        owner->SetActive(false);
        Exts::Bind(parent, owner, {BehaviourType::RanToEnd, BehaviourType::Pause, BehaviourType::Cancel});
        owner->SetActive(true);
      } else {
        Exts::Bind(parent, owner);
        Step(0.6f);
      }
      ProbeFaults() = {};
      EXPECT_GE(fired, 1);
      EXPECT_TRUE(parent.isCompleted());
      EXPECT_TRUE(victim.isCompleted());
      if (act == Act::CancelAndStartNew) {
        ASSERT_TRUE(fresh.isInitialized());
        EXPECT_FALSE(fresh.isCompleted());
        // Made inside the ticker's walk it had its first advance in that frame; made in the enable pass, none yet.
        EXPECT_FLOAT_EQ(fresh.time(), hook == Hook::EnablePass ? 0.0f : 0.6f);
        Step(0.6f);
        EXPECT_FALSE(fresh.isCompleted());
        Step(1.5f);
        EXPECT_TRUE(fresh.isCompleted());
        EXPECT_EQ(CountOf("8:complete:Succeed"), 1);
      }
      Step(2.0f);
      EXPECT_EQ(Open(), 0);
      EXPECT_EQ(TweenActionDriver<Probe>::PoolCount(), TweenActionDriver<Probe>::CreatedCount());
      Calls().clear();
      if (alive.Get()) engine::DestroyImmediate(alive.Get());
    }
  }
}

TEST_F(HookReentryTest, ABindWhoseItemDestroysTheObjectAtOnce) {
  // Outside any engine callback the component is freed at once.
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "enable item" : "disable item");
    auto* owner = engine::SceneObject::Create("Owner");
    Exts::Bind(MakeProbe(1, 5.0f), owner);  // the component exists before
    if (!active) owner->SetActive(false);
    int calls = 0;
    auto cb = TweenOperation::Callback([&] {
      ++calls;
      engine::DestroyImmediate(owner);
    });
    cb.set_paused(true);
    const BehaviourBindSetting setting = active
                                             ? BehaviourBindSetting{BehaviourType::RanToEnd, BehaviourType::Pause,
                                                                    BehaviourType::Cancel}
                                             : BehaviourBindSetting{BehaviourType::None, BehaviourType::RanToEnd,
                                                                    BehaviourType::Cancel};
    Exts::Bind(cb, owner, setting);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cb.isCompleted());
    Step(0.1f);
  }
}

struct Rehooked {
  int id = 0;
};

TEST_F(HookReentryTest, AHookThatReplacesItsOwnSlotWhileItRuns) {
  std::vector<std::string> seen;
  const std::string text = LongText();
  TweenAction<Rehooked>::RegisterComplete([&seen, text](ActionState, Rehooked&) {
    TweenAction<Rehooked>::RegisterComplete([&seen](ActionState, Rehooked&) { seen.push_back("second"); });
    seen.push_back(text);  // its own capture, after its slot was replaced
  });
  TweenAction<Rehooked>::RegisterUpdate([&seen, text](ActionState, Rehooked&) {
    TweenAction<Rehooked>::RegisterUpdate(nullptr);
    seen.push_back(text.substr(0, 3));
  });
  TweenAction<Rehooked>::Prepare(Rehooked{1}, TweenOptions(0.0f));
  TweenAction<Rehooked>::Prepare(Rehooked{2}, TweenOptions(0.0f));
  Step(0.1f);
  EXPECT_EQ(seen, (std::vector<std::string>{"xxx", text, "second"}));
  TweenAction<Rehooked>::RegisterComplete({});
}

struct RehookedA {
  int id = 0;
};
struct RehookedB {
  int id = 0;
};
std::vector<std::string> typedSeen;

// Hooks without captures are stepped by the ticker in runs of one state type:
// the walk keeps the list order across types, and a hook that replaces its
// own slot (with another lambda, a plain function or a capturing one) is
// followed at once by the tweens after it in the same walk.
TEST_F(HookReentryTest, AnUpdateHookKnownByItsTypeThatReplacesItselfMidWalk) {
  typedSeen.clear();
  std::vector<std::string> captured;
  TweenAction<RehookedB>::RegisterUpdate(
      [](ActionState, RehookedB& s) { typedSeen.push_back("b" + std::to_string(s.id)); });
  TweenAction<RehookedA>::RegisterUpdate([](ActionState, RehookedA& s) {
    typedSeen.push_back("a" + std::to_string(s.id));
    if (s.id == 2) {
      TweenAction<RehookedA>::RegisterUpdate(
          [](ActionState, RehookedA& t) { typedSeen.push_back("second a" + std::to_string(t.id)); });
    }
    if (s.id == 4) TweenAction<RehookedA>::RegisterUpdate([](ActionState, RehookedA& t) {
      typedSeen.push_back("third a" + std::to_string(t.id));
    });
  });
  std::vector<TweenOperation> ops;
  for (int id = 1; id <= 3; ++id) ops.push_back(TweenAction<RehookedA>::Prepare(RehookedA{id}, TweenOptions(1.0f)));
  ops.push_back(TweenAction<RehookedB>::Prepare(RehookedB{1}, TweenOptions(1.0f)));
  ops.push_back(TweenAction<RehookedA>::Prepare(RehookedA{4}, TweenOptions(1.0f)));
  ops.push_back(TweenAction<RehookedB>::Prepare(RehookedB{2}, TweenOptions(1.0f)));
  Step(0.1f);
  EXPECT_EQ(typedSeen, (std::vector<std::string>{"a1", "a2", "second a3", "b1", "second a4", "b2"}));

  // Midway to a capturing hook, then back to one known by its type.
  typedSeen.clear();
  TweenAction<RehookedA>::RegisterUpdate([](ActionState, RehookedA& s) {
    typedSeen.push_back("a" + std::to_string(s.id));
    if (s.id == 1) {
      static std::vector<std::string>* sink = nullptr;
      sink = &typedSeen;
      TweenAction<RehookedA>::RegisterUpdate([&seen = *sink](ActionState, RehookedA& t) {
        seen.push_back("captured a" + std::to_string(t.id));
        if (t.id == 3) TweenAction<RehookedA>::RegisterUpdate([](ActionState, RehookedA& u) {
          typedSeen.push_back("last a" + std::to_string(u.id));
        });
      });
    }
  });
  Step(0.1f);
  EXPECT_EQ(typedSeen, (std::vector<std::string>{"a1", "captured a2", "captured a3", "b1", "last a4", "b2"}));
  for (auto& op : ops) op.Cancel();
  TweenAction<RehookedA>::RegisterUpdate(nullptr);
  TweenAction<RehookedB>::RegisterUpdate(nullptr);
}

// A hook known by its type that cancels, completes or releases tweens of its
// own type further on in the walk, or adds new ones, leaves the walk sound.
TEST_F(HookReentryTest, AnUpdateHookKnownByItsTypeEndsOthersOfItsRun) {
  typedSeen.clear();
  static std::vector<TweenOperation>* others = nullptr;
  std::vector<TweenOperation> ops;
  others = &ops;
  TweenAction<RehookedA>::RegisterUpdate([](ActionState, RehookedA& s) {
    typedSeen.push_back("a" + std::to_string(s.id));
    if (s.id == 1) {
      (*others)[1].Cancel();
      (*others)[2].RanToEnd();
      others->push_back(TweenAction<RehookedA>::Prepare(RehookedA{9}, TweenOptions(1.0f)));
    }
  });
  for (int id = 1; id <= 4; ++id) ops.push_back(TweenAction<RehookedA>::Prepare(RehookedA{id}, TweenOptions(1.0f)));
  Step(0.1f);
  // The tween run to its end updated once, at its end; the new one runs in the same walk.
  EXPECT_EQ(typedSeen, (std::vector<std::string>{"a1", "a3", "a4", "a9"}));
  EXPECT_EQ(Open(), 3);
  for (int i : {0, 3, 4}) ops[static_cast<size_t>(i)].Cancel();
  EXPECT_EQ(Open(), 0);
  TweenAction<RehookedA>::RegisterUpdate(nullptr);
}

// ---- composites check every child before adopting any ----

TEST_F(HookReentryTest, ACompositeRefusingAChildAdoptsNone) {
  auto stale = TweenOperation::Delay(1.0f);
  stale.Cancel();  // released: its handle is expired
  struct Case {
    const char* name;
    std::function<TweenOperation(TweenOperation live, TweenOperation delay)> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"sequence with a stale child",
       [&](TweenOperation live, TweenOperation delay) { return TweenOperation::Sequence(live, delay, stale); },
       "The operation has beed disposed. You should not use it anymore."},
      {"parallel with a stale child",
       [&](TweenOperation live, TweenOperation delay) { return TweenOperation::Parallel(live, delay, stale); },
       "The operation has beed disposed. You should not use it anymore."},
      {"sequence of a negative total",
       [&](TweenOperation live, TweenOperation delay) {
         return TweenOperation::Sequence(live, delay, TweenOperation::Delay(-5.0f));
       },
       "duration of tweens out of bounds"},
      {"repeat of a stale source", [&](TweenOperation, TweenOperation) { return TweenOperation::Repeat(stale, 2); },
       "The operation has beed disposed. You should not use it anymore."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto live = MakeProbe(1, 0.5f);
    auto delay = TweenOperation::Delay(0.5f);
    int resumed = 0;
    auto task = AwaitThen(live, [&] { ++resumed; });
    std::string error;
    try {
      c.make(live, delay);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.message);
    // The children before the faulty one were left as they were: running, ticked, released by themselves.
    EXPECT_FALSE(live.paused());
    EXPECT_FALSE(delay.paused());
    Step(0.6f);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(live.isExpired());
    EXPECT_TRUE(delay.isExpired());
    EXPECT_EQ(Open(), 0);
    TweenTicker::Clear();
  }
}

// ---- one awaitable per run ----

TEST_F(HookReentryTest, PollingTaskOnAnEndlessRepeatTakesOneSource) {
  auto forever = TweenOperation::RepeatForever(TweenOperation::Delay(0.25f));
  const auto first = forever.Task();
  for (int frame = 0; frame < 50; ++frame) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(forever.Task(), first);
    Step(0.1f);
  }
  int resumed = 0;
  auto a = AwaitThen(forever, [&] { ++resumed; });
  auto b = AwaitThen(forever, [&] { ++resumed; });  // two awaiters of one run
  forever.Cancel();
  EXPECT_EQ(resumed, 2);
  EXPECT_TRUE(first.IsCompleted());
  // The next run gets its own source: the old task stays completed.
  auto next = TweenOperation::Delay(1.0f);
  EXPECT_NE(next.Task(), first);
  EXPECT_TRUE(first.IsCompleted());
  next.Cancel();
}

// ---- the engine's own operations are not the callers' ----

template <class T>
concept EngineOpsReachable = requires(const T& op) {
  op.set_time(1.0f);
} || requires(const T& op) { op.set_autoRelease(false); } || requires(const T& op) { op.Release(); } ||
                             requires(const T& op) { op.Restart(); } || requires(const T& op) { op._actionDriver; } ||
                             requires(const T& op) { op._token; };
static_assert(!EngineOpsReachable<TweenOperation>, "the engine's own operations are hidden from callers");

}  // namespace
