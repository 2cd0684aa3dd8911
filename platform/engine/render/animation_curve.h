#pragma once
// AnimationCurve: keyframes (time, value, in and out tangents) evaluated by
// cubic Hermite interpolation between neighbours, with wrap modes before the
// first and after the last key. Gradient: colour keys and alpha keys over
// 0..1, blended or fixed. Both are stored records (data assets and
// components keep them in scene data).

#include <cstdint>
#include <vector>

#include "platform/engine/math/color.h"

namespace engine {

class TypeInfo;

enum class WrapMode : int32_t {
  Default = 0,  // as Clamp
  Once = 1,     // as Clamp
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,
};

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  Keyframe() = default;
  Keyframe(float t, float v, float in = 0.0f, float out = 0.0f) : time(t), value(v), inTangent(in), outTangent(out) {}

  static const TypeInfo& RegisterType();
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // The value at `time`; 0 without keys, the key's value with one.
  float Evaluate(float time) const;

  // Keeps the keys sorted by time; a key at the time of another replaces
  // nothing and is refused (-1). Returns the new key's index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  // Replaces key `index` (re-sorted); returns its new index, -1 out of range.
  int MoveKey(int index, Keyframe key);
  void RemoveKey(int index);
  int length() const { return static_cast<int>(keys_.size()); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  void set_keys(std::vector<Keyframe> keys);
  const Keyframe& operator[](int index) const { return keys_.at(static_cast<size_t>(index)); }

  WrapMode preWrapMode() const { return pre_; }
  void set_preWrapMode(WrapMode m) { pre_ = m; }
  WrapMode postWrapMode() const { return post_; }
  void set_postWrapMode(WrapMode m) { post_ = m; }

  // Straight line, ease-in-out and constant curves between two points.
  static AnimationCurve Linear(float time_start, float value_start, float time_end, float value_end);
  static AnimationCurve EaseInOut(float time_start, float value_start, float time_end, float value_end);
  static AnimationCurve Constant(float time_start, float time_end, float value);

  static const TypeInfo& RegisterType();

 private:
  void Sort();

  std::vector<Keyframe> keys_;
  WrapMode pre_ = WrapMode::ClampForever;
  WrapMode post_ = WrapMode::ClampForever;
};

struct GradientColorKey {
  Color color;
  float time = 0.0f;
  static const TypeInfo& RegisterType();
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
  static const TypeInfo& RegisterType();
};

enum class GradientMode : int32_t { Blend = 0, Fixed = 1 };

class Gradient {
 public:
  // White, opaque, over the whole range.
  Gradient();

  // The colour at `time` (clamped to 0..1): colour and alpha keys separately.
  Color Evaluate(float time) const;
  // Keys are sorted by time; at most 8 of each kind are kept.
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
  GradientMode mode() const { return mode_; }
  void set_mode(GradientMode m) { mode_ = m; }

  static constexpr size_t kMaxKeys = 8;
  static const TypeInfo& RegisterType();

 private:
  std::vector<GradientColorKey> colors_;
  std::vector<GradientAlphaKey> alphas_;
  GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
