/*
 * Connects handle tweens to the engine in two independent steps: a start-up hook that launches the
 * ticker, and the reflection entries through which scripts reach tweens. Both entry points do
 * their work in the initializer of a function-local static, so repeated calls have no further
 * effect. The handle's entries are thin lambdas that forward to TweenOperation, TweenComposite or
 * the binding helpers, so behaviour is changed there and script names and signatures here.
 */
#include "tween/tween_startup.h"

#include <functional>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/scenes/scene_manager.h"
#include "tween/async/tween_behaviour_binding.h"
#include "tween/async/tween_composites.h"
#include "tween/async/tween_operation.h"
#include "tween/async/tween_ticker.h"
#include "tween/object/object_tween_types.h"
// Script functions as callbacks, once the script binding provides them.
#if __has_include("platform/engine/reflection/stack_call.h")
#include "platform/engine/reflection/stack_call.h"
#endif

namespace VK::TweenAsync {

void RegisterTweenStartupHooks() {
  // The language runs this initializer once, even with concurrent callers. If the registration
  // throws, the static stays uninitialized and the next call tries again.
  static const bool registered = [] {
    // This call launches nothing itself; it hands the engine a lambda that captures nothing and so
    // depends on no object staying alive until the phase is reached.
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { TweenTickBehaviour::Launch(); });
    return true;
  }();
  (void)registered;
}

namespace {

using Op = TweenOperation;
using Ops = std::vector<TweenOperation>;

// Overloads share one script name and differ in their parameter lists, so each lambda spells out
// its types to select one C++ overload. Entries that act on the tween, such as Cancel or the
// setter of paused, take the handle by const reference; the members they call must therefore stay
// const. The name lists follow the lambda's parameters without the leading handle of instance
// methods: Repeat takes a handle and a count but names just "repeatCount".
void RegisterOperation() {
  engine::TypeBuilder<Op>("VK.TweenAsync.TweenOperation")
      .ValueType()
      .Constructor<>()
      .Method("RanToEnd", [](const Op& op) { op.RanToEnd(); })
      .Method("Cancel", [](const Op& op) { op.Cancel(); })
      .Method("Repeat", [](const Op& op, int repeatCount) { return TweenComposite::Repeat(op, repeatCount); },
              {"repeatCount"})
      .Method("RepeatForever", [](const Op& op) { return TweenComposite::RepeatForever(op); })
      .Method("Bind", [](const Op& op, engine::SceneObject* target) { return TweenBehaviourBindingExts::Bind(op, target); },
              {"target"})
      .Method("Bind",
              [](const Op& op, engine::SceneObject* target, BehaviourBindSetting setting) {
                // The setting is passed through unchanged, while the shorter overload above leaves
                // its choice to TweenBehaviourBindingExts, so the default behaviour is defined in
                // one place.
                return TweenBehaviourBindingExts::Bind(op, target, setting);
              },
              {"target", "setting"})
      .StaticMethod("Sequence", [](const Ops& ops) { return Op::Sequence(ops); }, {"operations"})
      .StaticMethod("Sequence", [](Op p1, Op p2) { return Op::Sequence(p1, p2); }, {"p1", "p2"})
      .StaticMethod("Sequence", [](Op p1, Op p2, Op p3) { return Op::Sequence(p1, p2, p3); }, {"p1", "p2", "p3"})
      .StaticMethod("Sequence", [](Op p1, Op p2, Op p3, Op p4) { return Op::Sequence(p1, p2, p3, p4); },
                    {"p1", "p2", "p3", "p4"})
      .StaticMethod("Parallel", [](const Ops& ops) { return Op::Parallel(ops); }, {"operations"})
      .StaticMethod("Parallel", [](Op p1, Op p2) { return Op::Parallel(p1, p2); }, {"p1", "p2"})
      .StaticMethod("Parallel", [](Op p1, Op p2, Op p3) { return Op::Parallel(p1, p2, p3); }, {"p1", "p2", "p3"})
      .StaticMethod("Parallel", [](Op p1, Op p2, Op p3, Op p4) { return Op::Parallel(p1, p2, p3, p4); },
                    {"p1", "p2", "p3", "p4"})
      .StaticMethod("Repeat", [](Op op, int repeatCount) { return Op::Repeat(op, repeatCount); }, {"operation", "repeatCount"})
      .StaticMethod("RepeatForever", [](Op op) { return Op::RepeatForever(op); }, {"operation"})
      .StaticMethod("CancelAllBindings", [](engine::SceneObject* target) { Op::CancelAllBindings(target); }, {"target"})
      .StaticMethod("Delay", [](float seconds) { return Op::Delay(seconds); }, {"seconds"})
      .StaticMethod("Callback", [](std::function<void()> callback) { return Op::Callback(std::move(callback)); },
                    {"callback"})
      .ReadOnly("isRunning", [](const Op& op) { return op.isRunning(); })
      .ReadOnly("isInitialized", [](const Op& op) { return op.isInitialized(); })
      .ReadOnly("duration", [](const Op& op) { return op.duration(); })
      .ReadOnly("time", [](const Op& op) { return op.time(); })
      .ReadOnly("normalizedTime", [](const Op& op) { return op.normalizedTime(); })
      .ReadOnly("isCompleted", [](const Op& op) { return op.isCompleted(); })
      .Property("paused", [](const Op& op) { return op.paused(); }, [](const Op& op, bool value) { op.set_paused(value); })
      .ReadOnly("Task", [](const Op& op) { return op.Task(); })
      .Done();
}

}  // namespace

// Registers engine types first, then the task, enums and settings, and after them the handle,
// whose Task property and second Bind overload use the task and setting types. A new type used in
// a handle signature belongs before RegisterOperation to keep that order.
void RegisterTweenTypes() {
  // Nothing called from this initializer may lead back to RegisterTweenTypes, because re-entering
  // the initialization of a local static is undefined behaviour.
  static const bool registered = [] {
    engine::RegisterEngineTypes();
    // The light task crosses as a value record (core registers no type for it).
    engine::TypeBuilder<VK::Async::LitTask>("VK.Async.LitTask").ValueType().Done();
    // The strings are the names given to reflection, separate from the C++ enumerators: renaming
    // an enumerator leaves them unchanged, and a new enumerator needs its own entry here.
    engine::TypeBuilder<TweenStatus>("VK.TweenAsync.TweenStatus")
        .Enum("NotPrepared", TweenStatus::NotPrepared)
        .Enum("Prepared", TweenStatus::Prepared)
        .Enum("Running", TweenStatus::Running)
        .Enum("Succeed", TweenStatus::Succeed)
        .Enum("Cancelled", TweenStatus::Cancelled)
        .Done();
    engine::TypeBuilder<BehaviourType>("VK.TweenAsync.BehaviourType")
        .Enum("None", BehaviourType::None)
        .Enum("RanToEnd", BehaviourType::RanToEnd)
        .Enum("Cancel", BehaviourType::Cancel)
        .Enum("Resume", BehaviourType::Resume)
        .Enum("Pause", BehaviourType::Pause)
        .Done();
    // The three behaviour fields are registered by member pointer, so reflection reaches the
    // struct's own members. Default is computed by its getter and has a null setter.
    engine::TypeBuilder<BehaviourBindSetting>("VK.TweenAsync.BehaviourBindSetting")
        .ValueType()
        .Constructor<>()
        .Field("behaviourOnEnable", &BehaviourBindSetting::behaviourOnEnable)
        .Field("behaviourOnDisable", &BehaviourBindSetting::behaviourOnDisable)
        .Field("behaviourOnDestroy", &BehaviourBindSetting::behaviourOnDestroy)
        .StaticProperty("Default", [] { return BehaviourBindSetting::Default(); }, nullptr)
        .Done();
    TweenBehaviourBinding::RegisterType();
    RegisterOperation();
    UAnimation::RegisterObjectTweenTypes();
    return true;
  }();
  (void)registered;
}

}  // namespace VK::TweenAsync
