/*
 * Turns a curve asset, an asset name or a "module/class/function" string into a callable
 * float-to-float ease, with the linear ease as the fallback. A selector's func() goes either
 * through FindStaticEase, which checks the name against the type registry, or through
 * EaseCurve::AsEase. CustomEase also ends in AsEase, after looking in a cache shared by its
 * callers and asking the loader on a miss. A failed load is logged there, while the selector falls
 * back silently.
 */
#include "tween/object/eases.h"

#include <map>
#include <span>

#include "platform/engine/base/type_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/reflection/type_members.h"
#include "tween/eases/ease_functions.h"

namespace UAnimation {

// ---- EaseCurve ----

Tween::EaseFunction EaseCurve::AsEase() {
  // Captures a Ref instead of the raw this, because a tween may keep the ease after the asset is
  // gone; the pointer is tested at each call.
  return [curve = engine::Ref<EaseCurve>(this)](float t) {
    const EaseCurve* c = curve.Get();
    return c ? c->Ease(t) : t;
  };
}

const engine::TypeInfo& EaseCurve::RegisterType() {
  static const engine::TypeInfo& type = engine::TypeBuilder<EaseCurve>("UAnimation.EaseCurve")
                                            .Base<engine::DataAsset>()
                                            .Field("curve", &EaseCurve::curve)
                                            .Serialized("curve", &EaseCurve::curve)
                                            .Method("Ease", &EaseCurve::Ease, {"t"})
                                            .Done();
  return type;
}

// ---- CustomEase ----

namespace {

// Loader and cache share one struct so that a reset can replace both with a single assignment.
struct CustomEaseState {
  CustomEase::Loader loader = CustomEase::DefaultLoader();
  std::map<std::string, engine::Ref<EaseCurve>> curveMap;
};

CustomEaseState& State() {
  static CustomEaseState state;
  // Registered once, on the first State() call. The reset assigns into the same static object, so
  // a reference obtained from loader() stays valid and then sees the default loader.
  static const int reset = engine::RegisterReset([] { State() = CustomEaseState(); });
  (void)reset;
  return state;
}

}  // namespace

CustomEase::Loader CustomEase::DefaultLoader() {
  return [](const std::string& name) -> EaseCurve* {
    // An asset of another type under that name gives null, which GetEaseFunc treats as not found.
    return dynamic_cast<EaseCurve*>(engine::DataAsset::Load(name).Get());
  };
}

CustomEase::Loader& CustomEase::loader() { return State().loader; }

int CustomEase::cachedCount() { return static_cast<int>(State().curveMap.size()); }

Tween::EaseFunction CustomEase::GetEaseFunc(const std::string& name) {
  auto& map = State().curveMap;
  auto it = map.find(name);
  // The second test catches an entry whose Ref has become empty, so that its curve is loaded
  // again.
  if (it == map.end() || !it->second) {
    EaseCurve* loaded = State().loader ? State().loader(name) : nullptr;
    if (!loaded) {
      engine::Debug::LogErrorFormat("Can not find a curve named: {0} at path:{1} ", name, name);
      return &EaseFunc::EaseLinear;
    }
    // A plain insert would leave an empty entry under this name in place; this overwrites it.
    it = map.insert_or_assign(name, engine::Ref<EaseCurve>(loaded)).first;
  }
  return it->second->AsEase();
}

// ---- EaseFuncSelector ----

const std::vector<std::string>& EaseFuncSelector::assemblys() {
  // Module names in the order first met, without duplicates. The list is not refreshed, so types
  // have to be registered before the first call: FindStaticEase rejects a module that is not in
  // it.
  static std::vector<std::string> modules;
  static bool taken = false;
  if (!taken) {
    taken = true;
    for (const engine::TypeInfo* t : engine::TypeRegistry::AllTypes()) {
      const std::string& name = t->AssemblyName();
      bool seen = false;
      for (const auto& m : modules) seen |= m == name;
      if (!seen) modules.push_back(name);
    }
  }
  return modules;
}

namespace {

// The registered public static float-to-float function "module/class/function", or none.
Tween::EaseFunction FindStaticEase(const std::string& longName) {
  // Exactly two slashes are accepted. For "A/B/C", a is 1 and b is 3, giving module "A", class "B"
  // and function "C"; "A/B" and "A/B/C/D" give no ease.
  const size_t a = longName.find('/');
  const size_t b = a == std::string::npos ? a : longName.find('/', a + 1);
  if (b == std::string::npos || longName.find('/', b + 1) != std::string::npos) return nullptr;
  const std::string module = longName.substr(0, a);
  std::string className = longName.substr(a + 1, b - a - 1);
  const std::string method = longName.substr(b + 1);
  bool moduleLoaded = false;
  for (const auto& m : EaseFuncSelector::assemblys()) moduleLoaded |= m == module;
  if (!moduleLoaded) return nullptr;
  // Nested classes are written with "+" by the tools and registered dotted.
  const engine::TypeInfo* type = engine::TypeRegistry::Find(className);
  if (!type) {
    for (char& c : className)
      if (c == '+') c = '.';
    type = engine::TypeRegistry::Find(className);
  }
  // The class was found by name alone, so its module still has to match the one written.
  if (!type || type->AssemblyName() != module) return nullptr;
  const engine::MethodInfo* m = type->FindMethod(method, {&engine::TypeRegistry::Single()});
  if (!m || !m->IsStatic() || m->ReturnType() != &engine::TypeRegistry::Single()) return nullptr;
  // The built-in curves are called directly.
  const engine::TypeInfo* funcType = engine::TypeRegistry::Of<EaseFunc>();
  const engine::TypeInfo* easeType = engine::TypeRegistry::Of<EaseType>();
  if (type == funcType || type == easeType) {
    if (auto f = FindEaseFunction(type == funcType ? kEaseFuncClassName : kEaseTypeClassName, method)) return f;
  }
  // The call goes through reflection with an empty Instance, as the method is static. The lambda
  // captures just the MethodInfo pointer, so that entry must outlive the ease.
  return [m](float t) {
    const engine::Value arg(t);
    return m->Invoke(engine::Instance(), std::span<const engine::Value>(&arg, 1)).As<float>();
  };
}

}  // namespace

Tween::EaseFunction EaseFuncSelector::func() const {
  // The flag alone picks the source: when it is set, an empty or unresolved name gives the linear
  // ease even if a curve is held.
  if (codeImplements) {
    if (!funcLongName.empty()) {
      if (auto f = FindStaticEase(funcLongName)) return f;
    }
  } else if (EaseCurve* c = curve.Get()) {
    return c->AsEase();
  }
  return &EaseFunc::EaseLinear;
}

bool EaseFuncSelector::hasFunc() const { return (codeImplements && !funcLongName.empty()) || curve; }

const engine::TypeInfo& EaseFuncSelector::RegisterType() {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<EaseFuncSelector>("UAnimation.EaseFuncSelector")
          .ValueType()
          .Constructor<>()
          .Field("codeImplements", &EaseFuncSelector::codeImplements)
          .Field("curve", &EaseFuncSelector::curve)
          .Field("funcLongName", &EaseFuncSelector::funcLongName)
          .Serialized("codeImplements", &EaseFuncSelector::codeImplements)
          .Serialized("curve", &EaseFuncSelector::curve)
          .Serialized("funcLongName", &EaseFuncSelector::funcLongName)
          .ReadOnly("func", &EaseFuncSelector::func)
          .ReadOnly("hasFunc", &EaseFuncSelector::hasFunc)
          .StaticProperty("assemblys", [] { return EaseFuncSelector::assemblys(); }, nullptr)
          .Done();
  return type;
}

}  // namespace UAnimation
