/*
 * Interpolates properties of UI components between a stored start and end, and registers the
 * action types for scripts. An action gets its component through Cached, then Update writes the
 * value for the progress it is given. A missing component is handled per action: Fade logs an
 * error, GraphicColorTo and ImageFill throw, GroupFadeTo adds the component, RawImageUVOffset does
 * nothing. Go must run before Update for GraphicColorTo, which samples its start colour there, and
 * for RawImageUVOffset, whose only lookup is there.
 */
#include "tween/object/ui_actions.h"

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_builder.h"

namespace UAnimation {

using engine::Vector2;

namespace {

// Not clamped, so progress outside 0..1 overshoots: from 0 to 10 at t = 1.5 gives 15.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

std::string ObjectName(const Tween* tween) {
  engine::SceneObject* go = tween ? tween->gameObject() : nullptr;
  return go ? go->Name() : "";
}

// The component cached in `slot`, else looked up on the tween's object (and cached when found).
template <class T>
T* Cached(engine::Ref<T>& slot, Tween* tween) {
  if (T* c = slot.Get()) return c;
  // A miss is not remembered: the search repeats on the next call, so a component added later is
  // still found.
  T* found = tween ? tween->GetComponent<T>() : nullptr;
  if (found) slot = found;
  return found;
}

}  // namespace

// ---- Fade ----

void Fade::SetAlpha(float alpha) {
  engine::MaskableGraphic* g = Cached(_maskable, tween());
  // Reached from Go and from each Update, so a tween without a graphic logs an error on every call
  // and keeps running.
  if (!g) {
    engine::Debug::LogError("graphic is null:" + ObjectName(tween()));
    return;
  }
  g->SetAlpha(alpha);
}

void Fade::Go() { SetAlpha(_from); }
void Fade::Update(float t) { SetAlpha(Lerp(_from, _to, t)); }

// ---- GraphicColorTo ----

engine::Graphic* GraphicColorTo::graphic() { return Cached(_graphic, tween()); }

void GraphicColorTo::Go() {
  engine::Graphic* g = graphic();
  if (!g) throw TweenActionError("GraphicColorTo", "Graphic", ObjectName(tween()));
  // The start colour is whatever the graphic shows when the action begins; there is no setter for
  // it.
  _fromColor = g->color();
}

void GraphicColorTo::Update(float t) {
  // Reads only the cache that Go filled and does not search the object again.
  engine::Graphic* g = _graphic.Get();
  if (!g) throw TweenActionError("GraphicColorTo", "Graphic", ObjectName(tween()));
  g->set_color(engine::Color::LerpUnclamped(_fromColor, _toColor, t));
}

// ---- GroupFadeTo ----

engine::CanvasGroup* GroupFadeTo::group() {
  if (engine::CanvasGroup* g = Cached(_group, tween())) return g;
  engine::SceneObject* go = tween() ? tween()->gameObject() : nullptr;
  if (!go) throw engine::MissingReferenceError("The tween's object has been destroyed.");
  _group = go->AddComponent<engine::CanvasGroup>();
  return _group.Get();
}

GroupFadeTo& GroupFadeTo::From(float from) {
  // Runs before _from is stored: if group() throws because the object is gone, _from keeps its old
  // value.
  group()->set_alpha(from);
  _from = from;
  return *this;
}

GroupFadeTo& GroupFadeTo::To(float to) {
  _to = to;
  return *this;
}

void GroupFadeTo::Update(float t) { group()->set_alpha(Lerp(_from, _to, t)); }

// ---- ImageFill ----

engine::Image& ImageFill::image() {
  engine::Image* i = Cached(_image, tween());
  if (!i) throw TweenActionError("ImageFill", "Image", ObjectName(tween()));
  return *i;
}

ImageFill& ImageFill::From(float value) {
  _from = value;
  // Throws when the object has no Image, but _from has already been changed by then.
  image().set_fillAmount(value);
  return *this;
}

ImageFill& ImageFill::To(float value) {
  _to = value;
  return *this;
}

// Clamped, unlike the fades: an overshooting t of 1.25 from 0 to 1 still fills exactly 1.
void ImageFill::Update(float t) { image().set_fillAmount(Lerp(_from, _to, Clamp01(t))); }

// ---- RawImageUVOffset ----

void RawImageUVOffset::Go() { Cached(_image, tween()); }

void RawImageUVOffset::Update(float t) {
  engine::RawImage* image = _image.Get();
  // With no cached image the step is skipped silently.
  if (!image) return;
  const float c = Clamp01(t);
  image->set_uvRect(engine::Rect(Vector2::LerpUnclamped(_fromUV.Position(), _toUV.Position(), c),
                                 Vector2::LerpUnclamped(_fromUV.Size(), _toUV.Size(), c)));
}

// ---- registration ----

template <class A>
std::shared_ptr<A> SelfOf(A& action) {
  // From and To return a plain reference; scripts need a shared owner to go on chaining. The
  // action must already be held by a shared_ptr, or shared_from_this throws.
  return std::static_pointer_cast<A>(action.shared_from_this());
}

void RegisterUIActionTypes() {
  using engine::TypeBuilder;
  TypeBuilder<Fade>("UAnimation.Fade")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", &Fade::From, {"from"})
      .Method("To", &Fade::To, {"to"})
      .Done();
  TypeBuilder<GraphicColorTo>("UAnimation.GraphicColorTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("To", &GraphicColorTo::To, {"color"})
      .ReadOnly("graphic", [](GraphicColorTo& a) { return a.graphic(); })
      .Done();
  TypeBuilder<GroupFadeTo>("UAnimation.GroupFadeTo")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](GroupFadeTo& a, float v) { return SelfOf(a.From(v)); }, {"from"})
      .Method("To", [](GroupFadeTo& a, float v) { return SelfOf(a.To(v)); }, {"to"})
      .ReadOnly("group", [](GroupFadeTo& a) { return a.group(); })
      .Done();
  TypeBuilder<ImageFill>("UAnimation.ImageFill")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", [](ImageFill& a, float v) { return SelfOf(a.From(v)); }, {"value"})
      .Method("To", [](ImageFill& a, float v) { return SelfOf(a.To(v)); }, {"value"})
      .Done();
  TypeBuilder<RawImageUVOffset>("UAnimation.RawImageUVOffset")
      .Base<IAction>()
      .Constructor<>()
      .Method("From", &RawImageUVOffset::From, {"position", "size"})
      .Method("To", &RawImageUVOffset::To, {"position", "size"})
      .Done();
}

}  // namespace UAnimation
