/*
 * Gives each common animation a single call that fetches or creates the matching action on the
 * tween, sets its values and returns the tween for chaining. Because a tween holds one action per
 * kind, calling the same helper again reconfigures the existing action and does not add a second
 * one.
 */
#include "tween/object/tween_ext.h"

#include "platform/engine/ui/canvas.h"
#include "tween/object/ui_actions.h"

namespace UAnimation {

using engine::Vector2;
using engine::Vector3;

// Leaves the start alone: it is the position at Prepare, unless an earlier call on this tween gave
// a start, which then still applies.
Tween& TweenExt::MoveTo(Tween& tween, Vector3 pos) {
  // The qualified name is needed because inside this member the method MoveTo hides the action
  // class of the same name.
  tween.GetAction<UAnimation::MoveTo>().To(pos);
  return tween;
}
Tween& TweenExt::MoveTo(Tween& tween, Vector3 from, Vector3 to) {
  tween.GetAction<UAnimation::MoveTo>().From(from).To(to);
  return tween;
}
Tween& TweenExt::ScaleTo(Tween& tween, Vector3 scale) {
  tween.GetAction<UAnimation::ScaleTo>().To(scale);
  return tween;
}
Tween& TweenExt::ScaleTo(Tween& tween, Vector3 from, Vector3 to) {
  tween.GetAction<UAnimation::ScaleTo>().From(from).To(to);
  return tween;
}
Tween& TweenExt::RotateTo(Tween& tween, Vector3 rotation) { return tween.GetAction<UAnimation::RotateTo>().To(rotation); }
Tween& TweenExt::RotateTo(Tween& tween, Vector3 from, Vector3 to) {
  return tween.GetAction<UAnimation::RotateTo>().From(from).To(to);
}
Tween& TweenExt::ValueTo(Tween& tween, float from, float to, std::function<void(float)> onValueUpdate) {
  tween.GetAction<UAnimation::ValueTo>().Setup(from, to, std::move(onValueUpdate));
  return tween;
}
// Also removes a callback set by the longer overload or by GroupAlphaTo, as all three share the
// one ValueTo action.
Tween& TweenExt::ValueTo(Tween& tween, float from, float to) {
  tween.GetAction<UAnimation::ValueTo>().FromTo(from, to);
  return tween;
}
Tween& TweenExt::Move(Tween& tween, Vector3 delta) { return tween.GetAction<UAnimation::Move>().To(delta); }
// Lookup before a :: ignores functions, so PathTo::PathFunc finds the action class without further
// qualification.
Tween& TweenExt::PathTo(Tween& tween, PathTo::PathFunc pathFunc) {
  tween.GetAction<UAnimation::PathTo>().SetPathFunc(std::move(pathFunc));
  return tween;
}
Tween& TweenExt::Circle(Tween& tween, Vector2 center, float radius, float fromDegree, float toDegree) {
  tween.GetAction<UAnimation::Circle>().SetCenter(center).SetRadius(radius).From(fromDegree).To(toDegree);
  return tween;
}
Tween& TweenExt::RectSize(Tween& tween, Vector2 toSize) {
  tween.GetAction<RectTransformSize>().To(toSize);
  return tween;
}
Tween& TweenExt::AnchorTo(Tween& tween, Vector2 to) {
  tween.GetAction<UAnimation::AnchorTo>().To(to);
  return tween;
}
Tween& TweenExt::WayMove(Tween& tween, WayPoints* way) {
  tween.GetAction<WayPointsMove>().SetWayPoints(way);
  return tween;
}

Tween& TweenExt::GraphicColorTo(Tween& tween, engine::Color color) {
  tween.GetAction<UAnimation::GraphicColorTo>().To(color);
  return tween;
}
Tween& TweenExt::GroupFadeTo(Tween& tween, float from, float to) {
  tween.GetAction<UAnimation::GroupFadeTo>().From(from).To(to);
  return tween;
}
Tween& TweenExt::GroupAlphaTo(Tween& tween, float from, float to) {
  engine::SceneObject* go = tween.gameObject();
  if (!go) throw engine::MissingReferenceError("The tween's object has been destroyed.");
  engine::CanvasGroup* group = go->GetComponent<engine::CanvasGroup>();
  // An object without a group gets one here, at configuration time, and it is not removed by this
  // helper afterwards.
  if (!group) group = go->AddComponent<engine::CanvasGroup>();
  // Applied at once, so the group already shows the start alpha during a delay or before the tween
  // is started.
  group->set_alpha(from);
  // Uses the tween's ValueTo action, so this and a ValueTo call on the same tween replace each
  // other. The callback keeps a Ref and looks the group up on every call, because the component
  // can be destroyed while the tween runs.
  tween.GetAction<UAnimation::ValueTo>().Setup(from, to, [g = engine::Ref<engine::CanvasGroup>(group)](float v) {
    if (engine::CanvasGroup* live = g.Get()) live->set_alpha(v);
  });
  return tween;
}
Tween& TweenExt::AlphaTo(Tween& tween, float from, float to) {
  auto& fade = tween.GetAction<Fade>();
  fade.From(from);
  fade.To(to);
  return tween;
}
Tween& TweenExt::ImageFill(Tween& tween, float from, float to) {
  tween.GetAction<UAnimation::ImageFill>().From(from).To(to);
  return tween;
}
Tween& TweenExt::RawImageUVOffset(Tween& tween, engine::Rect from, engine::Rect to) {
  auto& uv = tween.GetAction<UAnimation::RawImageUVOffset>();
  uv.From(from.Position(), from.Size());
  uv.To(to.Position(), to.Size());
  return tween;
}

}  // namespace UAnimation
