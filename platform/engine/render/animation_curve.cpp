/*
 * Evaluates keyframe curves and colour gradients and registers their types for reflection. A
 * curve's Evaluate folds a time outside its keys back into range with Wrap, finds the two
 * neighbouring keys by binary search and hands them to Hermite. That search needs keys_ in time
 * order, so set_keys and the load hook sort it, and AddKey and MoveKey insert in place. A gradient
 * clamps its time to 0..1 instead and runs colour and alpha keys through EvaluateKeys separately.
 */
#include "platform/engine/render/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float dt = b.time - a.time;
  if (!(dt > 0.0f)) return a.value;
  // An infinite tangent would turn the polynomial into infinity or NaN, so a's value is held until
  // b's time.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // a step
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Maps `t` into [start, end] by the wrap mode of that side.
float Wrap(float t, float start, float end, WrapMode mode) {
  const float span = end - start;
  // Keys that share one time leave no span to wrap over, and fmod of an infinite time is NaN, so
  // both cases leave here.
  if (!(span > 0.0f) || !std::isfinite(t)) return std::clamp(std::isfinite(t) ? t : start, start, end);
  switch (mode) {
    case WrapMode::Loop: {
      // fmod keeps the sign of its first operand, so a time before start needs one span added.
      // Over 0..2, 5 maps to 1 and -0.5 maps to 1.5.
      float r = std::fmod(t - start, span);
      if (r < 0) r += span;
      return start + r;
    }
    case WrapMode::PingPong: {
      // One period is there and back, two spans long, and its second half is mirrored. Over 0..2,
      // time 3 gives r = 3 and reads at 4 - 3 = 1.
      float r = std::fmod(t - start, 2 * span);
      if (r < 0) r += 2 * span;
      return start + (r <= span ? r : 2 * span - r);
    }
    default:
      return std::clamp(t, start, end);
  }
}

template <class K>
void SortKeys(std::vector<K>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { set_keys(std::move(keys)); }

void AnimationCurve::Sort() { std::stable_sort(keys_.begin(), keys_.end(), ByTime); }

void AnimationCurve::set_keys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  Sort();
}

// pre_ applies before the first key and post_ after the last. A time exactly on the last key is
// not wrapped and reads that key, even when looping.
float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1) return keys_[0].value;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  float t = time;
  // NaN fails both comparisons and reaches the last branch, which reads it as the start time.
  if (t < start) t = Wrap(t, start, end, pre_);
  else if (t > end) t = Wrap(t, start, end, post_);
  else if (!std::isfinite(t)) t = start;
  // Finds the first key strictly later than t, so it and the key before it enclose t. With keys at
  // 0, 1 and 3, t = 1 selects the keys at 1 and 3.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  if (it == keys_.end()) return keys_.back().value;
  return Hermite(*(it - 1), *it, t);
}

// The scan refuses an equal time before anything changes. Otherwise the key goes in front of the
// first later one, so no re-sort is needed: adding time 2 to keys at 0, 1 and 3 returns index 2.
int AnimationCurve::AddKey(Keyframe key) {
  for (const auto& k : keys_)
    if (k.time == key.time) return -1;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key, ByTime);
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

// The old key is taken out before the search, so the returned index counts the list without it.
// With keys at 0, 1 and 2, moving index 0 to time 1.5 inserts between the remaining two and
// returns 1.
int AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= length()) return -1;
  keys_.erase(keys_.begin() + index);
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key, ByTime);
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

// Facing tangents equal to the slope reduce the cubic to a straight line: from (0, 0) to (2, 4)
// the slope is 2 and time 1 gives 2. Equal times return a single key, which avoids dividing by
// zero.
AnimationCurve AnimationCurve::Linear(float ts, float vs, float te, float ve) {
  if (ts == te) return AnimationCurve({Keyframe(ts, vs)});
  const float slope = (ve - vs) / (te - ts);
  return AnimationCurve({Keyframe(ts, vs, 0, slope), Keyframe(te, ve, slope, 0)});
}

// Tangents default to 0, so the curve leaves and arrives flat.
AnimationCurve AnimationCurve::EaseInOut(float ts, float vs, float te, float ve) {
  if (ts == te) return AnimationCurve({Keyframe(ts, vs)});
  return AnimationCurve({Keyframe(ts, vs), Keyframe(te, ve)});
}

AnimationCurve AnimationCurve::Constant(float ts, float te, float v) {
  if (ts == te) return AnimationCurve({Keyframe(ts, v)});
  return AnimationCurve({Keyframe(ts, v), Keyframe(te, v)});
}

const TypeInfo& Keyframe::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Keyframe>("TarnEngine.Keyframe")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Constructor<float, float>({"time", "value"})
        .Constructor<float, float, float, float>({"time", "value", "inTangent", "outTangent"})
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent)
        .Serialized("time", &Keyframe::time)
        .Serialized("value", &Keyframe::value)
        .Serialized("inTangent", &Keyframe::inTangent)
        .Serialized("outTangent", &Keyframe::outTangent)
        .Done();
  }();
  return t;
}

const TypeInfo& AnimationCurve::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // Keyframe and WrapMode are registered ahead of the curve because its members use them.
    Keyframe::RegisterType();
    TypeBuilder<WrapMode>("TarnEngine.WrapMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Default", WrapMode::Default)
        .Enum("Once", WrapMode::Once)
        .Enum("Clamp", WrapMode::Once)
        .Enum("Loop", WrapMode::Loop)
        .Enum("PingPong", WrapMode::PingPong)
        .Enum("ClampForever", WrapMode::ClampForever)
        .Done();
    // Loading fills keys_ without going through set_keys, so AfterLoad sorts it for Evaluate's
    // binary search. The explicit int(float, float) picks the AddKey overload that takes a time
    // and a value.
    return TypeBuilder<AnimationCurve>("TarnEngine.AnimationCurve")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Constructor<>()
        .Method("Evaluate", &AnimationCurve::Evaluate, {"time"})
        .Method<int(float, float)>("AddKey", &AnimationCurve::AddKey, {"time", "value"})
        .Method("RemoveKey", &AnimationCurve::RemoveKey, {"index"})
        .ReadOnly("length", &AnimationCurve::length)
        .Property("preWrapMode", &AnimationCurve::preWrapMode, &AnimationCurve::set_preWrapMode)
        .Property("postWrapMode", &AnimationCurve::postWrapMode, &AnimationCurve::set_postWrapMode)
        .StaticMethod("Linear", &AnimationCurve::Linear, {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .StaticMethod("EaseInOut", &AnimationCurve::EaseInOut, {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .StaticMethod("Constant", &AnimationCurve::Constant, {"timeStart", "timeEnd", "value"})
        .Serialized("keys", &AnimationCurve::keys_)
        .Serialized("preWrapMode", &AnimationCurve::pre_)
        .Serialized("postWrapMode", &AnimationCurve::post_)
        .AfterLoad([](AnimationCurve& c) { c.Sort(); })
        .Done();
  }();
  return t;
}

// ---- Gradient ----

Gradient::Gradient() {
  colors_ = {{Color::White(), 0.0f}, {Color::White(), 1.0f}};
  alphas_ = {{1.0f, 0.0f}, {1.0f, 1.0f}};
}

// Cuts to kMaxKeys before sorting, so the first eight in the caller's order stay, not the eight
// earliest: a ninth key at time 0 is dropped.
void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  if (colors.size() > kMaxKeys) colors.resize(kMaxKeys);
  if (alphas.size() > kMaxKeys) alphas.resize(kMaxKeys);
  SortKeys(colors);
  SortKeys(alphas);
  colors_ = std::move(colors);
  alphas_ = std::move(alphas);
}

namespace {

template <class K, class V, class Get, class Mix>
V EvaluateKeys(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get, Mix mix) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    // Fixed takes the key that ends the interval, not the one that starts it: with keys at 0, 0.5
    // and 1, t = 0.3 returns the value at 0.5.
    if (mode == GradientMode::Fixed) return get(keys[i]);
    const float span = keys[i].time - keys[i - 1].time;
    const float s = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
    return mix(get(keys[i - 1]), get(keys[i]), s);
  }
  return get(keys.back());
}

}  // namespace

// The alpha inside a colour key has no effect on the result, because c.a is replaced by what the
// alpha keys give.
Color Gradient::Evaluate(float time) const {
  const float t = std::isfinite(time) ? std::clamp(time, 0.0f, 1.0f) : 0.0f;
  Color c = EvaluateKeys(
      colors_, t, mode_, Color::White(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float s) { return Color(a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s, 1); });
  c.a = EvaluateKeys(
      alphas_, t, mode_, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float s) { return a + (b - a) * s; });
  return c;
}

const TypeInfo& GradientColorKey::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<GradientColorKey>("TarnEngine.GradientColorKey")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time)
        .Serialized("color", &GradientColorKey::color)
        .Serialized("time", &GradientColorKey::time)
        .Done();
  }();
  return t;
}

const TypeInfo& GradientAlphaKey::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<GradientAlphaKey>("TarnEngine.GradientAlphaKey")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("alpha", &GradientAlphaKey::alpha)
        .Field("time", &GradientAlphaKey::time)
        .Serialized("alpha", &GradientAlphaKey::alpha)
        .Serialized("time", &GradientAlphaKey::time)
        .Done();
  }();
  return t;
}

const TypeInfo& Gradient::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    GradientColorKey::RegisterType();
    GradientAlphaKey::RegisterType();
    TypeBuilder<GradientMode>("TarnEngine.GradientMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Blend", GradientMode::Blend)
        .Enum("Fixed", GradientMode::Fixed)
        .Done();
    return TypeBuilder<Gradient>("TarnEngine.Gradient")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Constructor<>()
        .Method("Evaluate", &Gradient::Evaluate, {"time"})
        .Property("mode", &Gradient::mode, &Gradient::set_mode)
        .Serialized("colorKeys", &Gradient::colors_)
        .Serialized("alphaKeys", &Gradient::alphas_)
        .Serialized("mode", &Gradient::mode_)
        .Done();
  }();
  return t;
}

}  // namespace engine
