/*
 * Describes the tween classes to the reflection registry, so that scripts and saved data can reach
 * them by string name. RegisterObjectTweenTypes is the entry: it runs the engine's own
 * registration first, then one helper per group of types. Many bindings are small lambdas that
 * adapt a fluent C++ call, which returns a reference, to a shared handle the caller can keep and
 * chain on. Tween::GetAction depends on what is declared here, since it builds an action from its
 * registered base and constructor.
 */
#include "tween/object/object_tween_types.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "tween/eases/ease_functions.h"
#include "tween/object/bezier.h"
#include "tween/object/eases.h"
#include "tween/object/tween.h"
#include "tween/object/tween_actions.h"
#include "tween/object/tween_ext.h"
#include "tween/object/tween_runner.h"
#include "tween/object/ui_actions.h"
// Script functions as callbacks, once the script binding provides them.
#if __has_include("platform/engine/reflection/stack_call.h")
#include "platform/engine/reflection/stack_call.h"
#endif

namespace UAnimation {

using engine::TypeBuilder;
using engine::Vector2;
using engine::Vector3;
using TweenPtr = std::shared_ptr<Tween>;

namespace {

// Gives a shared_ptr to the concrete action that shares ownership with the existing one, so a
// setter called from a script returns its own kind and further setters can follow. The action must
// already be owned by a shared_ptr, otherwise shared_from_this throws std::bad_weak_ptr.
template <class A>
std::shared_ptr<A> SelfOf(A& action) {
  return std::static_pointer_cast<A>(action.shared_from_this());
}

// Splits one table over two script classes. A row whose class name is not kEaseFuncClassName goes
// to EaseType, so a third class name in the table would land there too.
void RegisterEaseClasses() {
  TypeBuilder<EaseFunc> func("UAnimation.Tween.EaseFunc");
  TypeBuilder<EaseType> type("UAnimation.EaseType");
  for (const NamedEase& e : EaseTable()) {
    if (e.className == kEaseFuncClassName)
      func.StaticMethod(std::string(e.functionName), e.function, {"t"});
    else
      type.StaticMethod(std::string(e.functionName), e.function, {"t"});
  }
  // Both builders stay open through the loop because rows of the two classes may come in any
  // order.
  func.Done();
  type.Done();
}

// Overloads such as Make, Go and MoveTo share a script name; the parameter list of each lambda
// selects the C++ overload. Setters end in Self() because the C++ side returns Tween&, which would
// give the script no share in ownership. Destroy and Update return nothing to chain on and are
// bound directly.
void RegisterTween() {
  // Once is the mode in which Tween::Evaluate completes and destroys the tween by itself. Clamp
  // holds the end value too, but the tween stays until something destroys it.
  TypeBuilder<TweenMode>("UAnimation.TweenMode")
      .Enum("Once", TweenMode::Once)
      .Enum("Loop", TweenMode::Loop)
      .Enum("PingPong", TweenMode::PingPong)
      .Enum("Clamp", TweenMode::Clamp)
      .Done();
  using Go = engine::SceneObject*;
  using Fn = std::function<void()>;
  // Null objects are treated differently by the static methods: Make throws ArgumentNullError,
  // whereas RemoveAllAnimations, GetAnimtions and GetAnimation act as if the object had no tweens.
  // The strings are the names callers look up, so changing one, even its spelling, changes the
  // script interface.
  TypeBuilder<Tween>("UAnimation.Tween")
      .StaticMethod("Make", [](Go go) { return Tween::Make(go); }, {"go"})
      .StaticMethod("Make", [](Go o, bool clearAll) { return Tween::Make(o, clearAll); }, {"o", "clearAll"})
      .StaticMethod("RemoveAllAnimations", [](Go o) { Tween::RemoveAllAnimations(o); }, {"o"})
      .StaticMethod("GetAnimtions", [](Go o) { return Tween::GetAnimtions(o); }, {"o"})
      .StaticMethod("GetAnimation", [](Go o) { return Tween::GetAnimation(o); }, {"o"})
      .Method("Mode", [](Tween& t, TweenMode m) { return t.Mode(m).Self(); }, {"mode"})
      .Method("Ease", [](Tween& t, Tween::EaseFunction f) { return t.Ease(std::move(f)).Self(); }, {"func"})
      .Method("Delay", [](Tween& t, float s) { return t.Delay(s).Self(); }, {"seconds"})
      .Method("Duration", [](Tween& t, float s) { return t.Duration(s).Self(); }, {"seconds"})
      .Method("TimeScale", [](Tween& t, float s) { return t.TimeScale(s).Self(); }, {"timescale"})
      .Method("IgnoreSystemTimeScale", [](Tween& t, bool v) { return t.IgnoreSystemTimeScale(v).Self(); }, {"enable"})
      .Method("IgnoreDelayForPrepare", [](Tween& t, bool v) { return t.IgnoreDelayForPrepare(v).Self(); }, {"value"})
      .Method("RemoveSelfWhenDisabled", [](Tween& t, bool v) { return t.RemoveSelfWhenDisabled(v).Self(); },
              {"shouldDestroy"})
      .Method("LocateToEndWhenDestroyed", [](Tween& t, bool v) { return t.LocateToEndWhenDestroyed(v).Self(); },
              {"shouldLocateToEnd"})
      .Method("LocateToStartWhenDisable", [](Tween& t, bool v) { return t.LocateToStartWhenDisable(v).Self(); },
              {"value"})
      .Method("OnStart", [](Tween& t, Fn f) { return t.OnStart(std::move(f)).Self(); }, {"action"})
      .Method("OnUpdate", [](Tween& t, std::function<void(float)> f) { return t.OnUpdate(std::move(f)).Self(); },
              {"action"})
      .Method("OnCompleteOnce",
              [](Tween& t, std::function<void(int32_t)> f) { return t.OnCompleteOnce(std::move(f)).Self(); }, {"action"})
      .Method("OnCompleted", [](Tween& t, Fn f) { return t.OnCompleted(std::move(f)).Self(); }, {"action"})
      .Method("OnTweenDestroy", [](Tween& t, Fn f) { return t.OnTweenDestroy(std::move(f)).Self(); }, {"action"})
      .Method("OnTweenDisable", [](Tween& t, Fn f) { return t.OnTweenDisable(std::move(f)).Self(); }, {"action"})
      .Method("AddEvent", [](Tween& t, float time, Fn f) { return t.AddEvent(time, std::move(f)).Self(); },
              {"t", "action"})
      .Method("SetMatrixWorld", [](Tween& t) { return t.SetMatrixWorld().Self(); })
      .Method("SetMatrixLocal", [](Tween& t) { return t.SetMatrixLocal().Self(); })
      .Method("SetMatrixSpace", [](Tween& t, engine::Transform* s) { return t.SetMatrixSpace(s).Self(); }, {"space"})
      .Method("Prepare", [](Tween& t) { return t.Prepare().Self(); })
      .Method("Go", [](Tween& t) { return t.Go().Self(); })
      .Method("Go", [](Tween& t, Fn f) { return t.Go(std::move(f)).Self(); }, {"onComplete"})
      .Method("GoInverse", [](Tween& t) { return t.GoInverse().Self(); })
      .Method("Pause", [](Tween& t) { return t.Pause().Self(); })
      .Method("Resume", [](Tween& t) { return t.Resume().Self(); })
      .Method("Destroy", &Tween::Destroy)
      .Method("Update", &Tween::Update)
      .Method("SetCurrentTime", [](Tween& t, float v) { return t.SetCurrentTime(v).Self(); }, {"time"})
      .Method("SetNormalizedTime", [](Tween& t, float v) { return t.SetNormalizedTime(v).Self(); }, {"time"})
      .ReadOnly("destroyed", &Tween::destroyed)
      .Property("isRunning", &Tween::isRunning, &Tween::set_isRunning)
      .Property("currentTime", &Tween::currentTime, &Tween::set_currentTime)
      .Property("normalizedTime", &Tween::normalizedTime, &Tween::set_normalizedTime)
      .ReadOnly("gameObject", &Tween::gameObject)
      .ReadOnly("transform", &Tween::transform)
      .ReadOnly("rectTransform", [](Tween& t) { return t.rectTransform(); })
      .ReadOnly("enableMatrix", &Tween::enableMatrix)
      // The shortcuts, as instance methods.
      .Method("MoveTo", [](Tween& t, Vector3 p) { return TweenExt::MoveTo(t, p).Self(); }, {"pos"})
      .Method("MoveTo", [](Tween& t, Vector3 a, Vector3 b) { return TweenExt::MoveTo(t, a, b).Self(); }, {"from", "to"})
      .Method("ScaleTo", [](Tween& t, Vector3 s) { return TweenExt::ScaleTo(t, s).Self(); }, {"scale"})
      .Method("ScaleTo", [](Tween& t, Vector3 a, Vector3 b) { return TweenExt::ScaleTo(t, a, b).Self(); },
              {"from", "to"})
      .Method("RotateTo", [](Tween& t, Vector3 r) { return TweenExt::RotateTo(t, r).Self(); }, {"rotation"})
      .Method("RotateTo", [](Tween& t, Vector3 a, Vector3 b) { return TweenExt::RotateTo(t, a, b).Self(); },
              {"from", "to"})
      .Method("ValueTo",
              [](Tween& t, float a, float b, std::function<void(float)> f) {
                // The callback arrived by value and has no further use here, so it is moved rather
                // than copied.
                return TweenExt::ValueTo(t, a, b, std::move(f)).Self();
              },
              {"from", "to", "onValueUpdate"})
      .Method("ValueTo", [](Tween& t, float a, float b) { return TweenExt::ValueTo(t, a, b).Self(); }, {"from", "to"})
      .Method("Move", [](Tween& t, Vector3 d) { return TweenExt::Move(t, d).Self(); }, {"delta"})
      .Method("PathTo", [](Tween& t, PathTo::PathFunc f) { return TweenExt::PathTo(t, std::move(f)).Self(); },
              {"pathFunc"})
      .Method("Circle",
              [](Tween& t, Vector2 c, float r, float a, float b) { return TweenExt::Circle(t, c, r, a, b).Self(); },
              {"center", "radius", "fromDegree", "toDegree"})
      .Method("RectSize", [](Tween& t, Vector2 s) { return TweenExt::RectSize(t, s).Self(); }, {"toSize"})
      .Method("AnchorTo", [](Tween& t, Vector2 p) { return TweenExt::AnchorTo(t, p).Self(); }, {"to"})
      .Method("WayMove", [](Tween& t, WayPoints* w) { return TweenExt::WayMove(t, w).Self(); }, {"way"})
      .Method("GraphicColorTo", [](Tween& t, engine::Color c) { return TweenExt::GraphicColorTo(t, c).Self(); },
              {"color"})
      .Method("GroupFadeTo", [](Tween& t, float a, float b) { return TweenExt::GroupFadeTo(t, a, b).Self(); },
              {"from", "to"})
      .Method("GroupAlphaTo", [](Tween& t, float a, float b) { return TweenExt::GroupAlphaTo(t, a, b).Self(); },
              {"from", "to"})
      .Method("AlphaTo", [](Tween& t, float a, float b) { return TweenExt::AlphaTo(t, a, b).Self(); }, {"from", "to"})
      .Method("ImageFill", [](Tween& t, float a, float b) { return TweenExt::ImageFill(t, a, b).Self(); },
              {"from", "to"})
      .Method("RawImageUVOffset",
              [](Tween& t, engine::Rect a, engine::Rect b) { return TweenExt::RawImageUVOffset(t, a, b).Self(); },
              {"from", "to"})
      .Done();
}

// Tween::GetAction accepts a type only if IAction is among its bases and it has a parameterless
// maker, which is why the kinds below declare Base<IAction>() and Constructor<>(). A new kind that
// lacks either makes GetAction throw ArgumentError.
void RegisterActions() {
  IAction::RegisterType();
  // To passes on the Self() of whatever Move::To returns, not SelfOf(a), so what a script can
  // chain next depends on that return type.
  TypeBuilder<Move>("UAnimation.Move")
      .Base<IAction>()
      .Constructor<>()
      .Method("To", [](Move& a, Vector3 d) { return a.To(d).Self(); }, {"delta"})
      .Done();
  // Each setter returns the action, so calls can be chained, as in From(p).ToX(5). ToObject and
  // FromObject hand their Transform pointer on without a null test at this level.
  TypeBuilder<MoveTo>("UAnimation.MoveTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](MoveTo& a, Vector3 v) { return SelfOf(a.From(v)); }, {"fromPos"})
      .Method("To", [](MoveTo& a, Vector3 v) { return SelfOf(a.To(v)); }, {"targetPos"})
      .Method("ToX", [](MoveTo& a, float v) { return SelfOf(a.ToX(v)); }, {"x"})
      .Method("FromX", [](MoveTo& a, float v) { return SelfOf(a.FromX(v)); }, {"x"})
      .Method("ToY", [](MoveTo& a, float v) { return SelfOf(a.ToY(v)); }, {"y"})
      .Method("FromY", [](MoveTo& a, float v) { return SelfOf(a.FromY(v)); }, {"y"})
      .Method("ToObject", [](MoveTo& a, engine::Transform* v) { return SelfOf(a.ToObject(v)); }, {"target"})
      .Method("FromObject", [](MoveTo& a, engine::Transform* v) { return SelfOf(a.FromObject(v)); }, {"obj"})
      .Done();
  // SetPathFunc returns the action for chaining. SetAnchor is bound by member pointer, so the
  // script gets exactly what the C++ method returns.
  TypeBuilder<PathTo>("UAnimation.PathTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("SetPathFunc", [](PathTo& a, PathTo::PathFunc f) { return SelfOf(a.SetPathFunc(std::move(f))); },
              {"pathFunc"})
      .Method("SetAnchor", &PathTo::SetAnchor, {"anchor"})
      .Done();
  TypeBuilder<RotateBy>("UAnimation.RotateBy")
      .Base<IAction>()
      .Constructor<>()
      .Method("Delta", [](RotateBy& a, Vector3 d) { return a.Delta(d).Self(); }, {"delta"})
      .Done();
  // From goes through SelfOf and gives back the action, so To can follow it. To passes on the
  // Self() of the C++ result instead, so the two are bound differently on purpose of chaining and
  // should not be assumed to return the same handle.
  TypeBuilder<RotateTo>("UAnimation.RotateTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](RotateTo& a, Vector3 v) { return SelfOf(a.From(v)); }, {"rotation"})
      .Method("To", [](RotateTo& a, Vector3 v) { return a.To(v).Self(); }, {"rotation"})
      .Done();
  TypeBuilder<ScaleTo>("UAnimation.ScaleTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](ScaleTo& a, Vector3 v) { return SelfOf(a.From(v)); }, {"fromScale"})
      .Method("To", [](ScaleTo& a, Vector3 v) { return SelfOf(a.To(v)); }, {"target"})
      .Done();
  // The Setup lambda has no return statement, so a script cannot chain on it. FromTo is bound
  // directly and keeps its own return type.
  TypeBuilder<ValueTo>("UAnimation.ValueTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("Setup", [](ValueTo& a, float f, float t, std::function<void(float)> cb) { a.Setup(f, t, std::move(cb)); },
              {"from", "to", "onValueUpdate"})
      .Method("FromTo", &ValueTo::FromTo, {"from", "to"})
      .Done();
  TypeBuilder<WayPointsMove>("UAnimation.WayPointsMove")
      .Base<IAction>()
      .Constructor<>()
      .Method("SetWayPoints", &WayPointsMove::SetWayPoints, {"wayPoints"})
      .Done();
  TypeBuilder<AnchorTo>("UAnimation.AnchorTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](AnchorTo& a, Vector2 v) { return SelfOf(a.From(v)); }, {"fromPos"})
      .Method("To", [](AnchorTo& a, Vector2 v) { return SelfOf(a.To(v)); }, {"targetPos"})
      .Done();
  TypeBuilder<BezierMove>("UAnimation.BezierMove")
      .Base<IAction>()
      .Constructor<>()
      .Method("SetBezierList", &BezierMove::SetBezierList, {"beziers"})
      .Done();
  // The four setters each return the action, so a script can give centre, radius and both angles
  // in one chain.
  TypeBuilder<Circle>("UAnimation.Circle")
      .Base<IAction>()
      .Constructor<>()
      .Method("SetCenter", [](Circle& a, Vector2 v) { return SelfOf(a.SetCenter(v)); }, {"center"})
      .Method("SetRadius", [](Circle& a, float v) { return SelfOf(a.SetRadius(v)); }, {"radius"})
      .Method("From", [](Circle& a, float v) { return SelfOf(a.From(v)); }, {"fromDegree"})
      .Method("To", [](Circle& a, float v) { return SelfOf(a.To(v)); }, {"to"})
      .Done();
  // A nested C++ type is registered with a dot. FindStaticEase relies on this form when it retries
  // a class name written with "+".
  TypeBuilder<RectTransformSize::Restriction>("UAnimation.RectTransformSize.Restriction")
      .Enum("None", RectTransformSize::Restriction::None)
      .Enum("Height", RectTransformSize::Restriction::Height)
      .Enum("Width", RectTransformSize::Restriction::Width)
      .Done();
  TypeBuilder<RectTransformSize>("UAnimation.RectTransformSize")
      .Base<IAction>()
      .Constructor<>()
      .Method("To", &RectTransformSize::To, {"sizeDelta"})
      .Method("SetResctriction", &RectTransformSize::SetResctriction, {"mode"})
      .Done();
}

void RegisterEases() {
  EaseCurve::RegisterType();
  EaseFuncSelector::RegisterType();
  // Reading the loader property gives a copy; writing it moves the new loader into the shared
  // state. Curves already cached stay in use after a change, because GetEaseFunc looks in the
  // cache before it calls the loader. An empty loader is accepted: uncached names then log an
  // error and ease linearly.
  TypeBuilder<CustomEase>("UAnimation.CustomEase")
      .StaticMethod("GetEaseFunc", [](const std::string& name) { return CustomEase::GetEaseFunc(name); }, {"name"})
      .StaticProperty(
          "loader", [] { return CustomEase::loader(); },
          [](CustomEase::Loader loader) { CustomEase::loader() = std::move(loader); })
      .Done();
}

void RegisterCurves() {
  // The arguments run from, fromTargent, to, toTargent, so the end point is the third one and not
  // the second or the last.
  TypeBuilder<Bezier>("UAnimation.Bezier")
      .ValueType()
      .Constructor<Vector3, Vector3, Vector3, Vector3>({"from", "fromTargent", "to", "toTargent"})
      .Method("Eval", &Bezier::Eval, {"t"})
      .Done();
  // Built from a whole vector of curves. No method to add or remove one is bound, so a script that
  // wants other curves makes a new list.
  TypeBuilder<BezierList>("UAnimation.BezierList")
      .Constructor<std::vector<Bezier>>({"beziers"})
      .ReadOnly("Count", &BezierList::Count)
      .Method("Eval", &BezierList::Eval, {"t"})
      .Done();
  WayPoints::RegisterType();
  TweenRunner::RegisterType();
}

}  // namespace

// The static is built on the first call, and later calls return the same object. Tween::GetAction
// relies on that identity, because it compares the addresses of a type's bases with this one.
const engine::TypeInfo& IAction::RegisterType() {
  static const engine::TypeInfo& type = TypeBuilder<IAction>("UAnimation.IAction")
                                            .Method("OnInit", [](IAction& a, std::shared_ptr<Tween> t) {
                                              // A script hands over a shared_ptr that may be null,
                                              // while the C++ OnInit takes a reference, so null
                                              // has to become an error before the dereference.
                                              if (!t) throw engine::ArgumentNullError("tween");
                                              a.OnInit(*t);
                                            }, {"tween"})
                                            .Method("Go", &IAction::Go)
                                            .Method("Update", &IAction::Update, {"t"})
                                            .Done();
  return type;
}

void RegisterObjectTweenTypes() {
  // The lambda runs while the static is being initialised, so concurrent callers wait until it
  // ends. None of the helpers may call this function, since re-entering the initialiser is
  // undefined behaviour. If a helper throws, the static stays uninitialised and the next call
  // starts again from the top.
  static const bool registered = [] {
    // Engine types come first because the bindings below use them in their signatures, for example
    // Vector3, Transform and Color.
    engine::RegisterEngineTypes();
    RegisterEaseClasses();
    RegisterActions();
    // Follows RegisterActions, so IAction is already described when the UI actions are added.
    RegisterUIActionTypes();
    RegisterTween();
    RegisterEases();
    RegisterCurves();
    return true;
  }();
  (void)registered;
}

}  // namespace UAnimation
