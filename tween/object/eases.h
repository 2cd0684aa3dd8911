#pragma once
// Eases beyond the built-in functions: curve assets (EaseCurve), a cache of
// curve assets by name (CustomEase) and the serialisable ease choice of
// components and tween data (EaseFuncSelector), which names a registered
// static ease function as "module/class/function" or holds a curve asset.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/render/animation_curve.h"
#include "tween/object/tween.h"

namespace UAnimation {

// A keyframed curve used as an ease: Ease(t) is the curve's value at t.
class EaseCurve : public engine::DataAsset {
 public:
  engine::AnimationCurve curve;

  float Ease(float t) const { return curve.Evaluate(t); }
  // An ease that reads this curve while it lives (linear once it is destroyed).
  Tween::EaseFunction AsEase();

  static const engine::TypeInfo& RegisterType();
};

// Curve assets by name, loaded on first use and kept. A name whose curve
// cannot be loaded logs an error, stays uncached and eases linearly.
struct CustomEase {
  using Loader = std::function<EaseCurve*(const std::string& name)>;
  // Replaceable (scripts set their own); by default the EaseCurve data asset
  // of that name among the resources.
  static Loader& loader();
  static Tween::EaseFunction GetEaseFunc(const std::string& name);
  static Loader DefaultLoader();
  // Cached curves.
  static int cachedCount();
};

// The ease choice saved inside components and tween data.
struct EaseFuncSelector {
  bool codeImplements = false;
  engine::Ref<EaseCurve> curve;
  // "module/class full name/function".
  std::string funcLongName;

  // The chosen ease, resolved on every read; linear when nothing resolves.
  Tween::EaseFunction func() const;
  bool hasFunc() const;
  // The code modules (assemblies) of the registered types, taken once on first use.
  static const std::vector<std::string>& assemblys();

  static const engine::TypeInfo& RegisterType();
};

}  // namespace UAnimation
