/*
 * Publishes the launch helper classes to the reflection registry, under the names by which scripts
 * and serialized data reach them. Most members are bound directly; small lambdas adapt the rest,
 * turning script values into C++ types on the way in and object lists into a value array on the
 * way out. Script callbacks go through ToDelegate before they reach a class. RegisterLaunchTypes
 * runs the registrations in turn.
 */
#include "launch/launch_types.h"

#include <functional>

#include "launch/core_utils.h"
#include "launch/device_detect.h"
#include "launch/fps_counter.h"
#include "boot/services/script_callback.h"
#include "core/promise/promise.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/render/lightmaps.h"
#include "platform/engine/render/texture.h"

namespace {

using engine::Value;
using LB::Services::ToDelegate;
using Level = FPSCounter::PerformanceLevel;

// Each pointer is wrapped in a Ref inside a host array that the returned value shares. An empty
// list gives an empty array and not a null value, so a script can loop over the result without a
// check.
Value Objects(const std::vector<engine::Object*>& objects) {
  std::vector<Value> out;
  out.reserve(objects.size());
  for (engine::Object* o : objects) out.emplace_back(engine::Ref<engine::Object>(o));
  return Value(std::make_shared<Tarn::Task::ValueArray>(std::move(out)));
}

// Textures from a script: one texture, or an array of them.
std::vector<engine::Texture2D*> TexturesOf(const Value& v) {
  std::vector<engine::Texture2D*> out;
  auto one = [&out](const Value& x) {
    // Applies the registry's own conversion for a texture argument, so array elements and a single
    // texture follow the same rules.
    auto* t = engine::reflection::Arg<engine::Texture2D*>::From(x);
    out.push_back(t);
  };
  // Anything that is not a host array counts as one texture. An array of three gives three entries
  // in the same order, an empty array gives none, and a single value gives one.
  if (auto array = v.AsHost<Tarn::Task::ValueArray>()) {
    for (const Value& x : array->values) one(x);
  } else {
    one(v);
  }
  return out;
}

std::vector<Level> LevelsOf(const std::vector<int32_t>& numbers) {
  std::vector<Level> out;
  // Length and order are kept, but the cast does not check the number. A value without a named
  // level is passed on as it stands.
  for (int32_t n : numbers) out.push_back(static_cast<Level>(n));
  return out;
}

}  // namespace

// ChangeLightmapTex is registered twice, with two parameters and with one. Lambdas are used there
// because the C++ function is overloaded and its plain address would be ambiguous. The low-memory
// callbacks are wrapped by ToDelegate both when added and when removed, so both calls hand over
// the same kind of delegate.
const engine::TypeInfo& CoreUtils::RegisterType() {
  using engine::TypeBuilder;
  return TypeBuilder<CoreUtils>("CoreUtils")
      .StaticProperty("simulatePlatform", &CoreUtils::simulatePlatform, nullptr)
      .StaticProperty("developmentBuild", &CoreUtils::developmentBuild, nullptr)
      .StaticProperty("systemLanguage", &CoreUtils::systemLanguage, nullptr)
      .StaticMethod("LanguageStr", &CoreUtils::LanguageStr, {"language"})
      .StaticProperty("regionName", &CoreUtils::regionName, nullptr)
      .StaticProperty("systemTimeZone", &CoreUtils::systemTimeZone, nullptr)
      .StaticMethod("GetUTCTimeSeconds", &CoreUtils::GetUTCTimeSeconds)
      .StaticMethod("FormatTimeFromSeconds", &CoreUtils::FormatTimeFromSeconds, {"seconds", "format"})
      .StaticMethod("Format", &CoreUtils::Format, {"value", "ps"})
      .StaticMethod("FormatLocalizeTags", &CoreUtils::FormatLocalizeTags, {"text"})
      .StaticMethod("IsLayerInMask", &CoreUtils::IsLayerInMask, {"layer", "mask"})
      .StaticMethod("LayerNamesToMask", &CoreUtils::LayerNamesToMask, {"layers"})
      .StaticMethod("GC", &CoreUtils::GC)
      // The type by its script name ("TarnEngine.Camera"); an unknown name finds nothing.
      .StaticMethod("FindObjectsOfTypeAll", [](const std::string& typeName) {
        // The name is looked up at each call, so types registered later are found as well. An
        // unknown name skips the search and gives an empty array instead of an error.
        const engine::TypeInfo* t = engine::TypeRegistry::FindByScriptName(typeName);
        return Objects(t ? CoreUtils::FindObjectsOfTypeAll(*t) : std::vector<engine::Object*>());
      }, {"type"})
      .StaticMethod("ChangeLightmapTex", [](const Value& textures, engine::LightProbes* probes) {
        CoreUtils::ChangeLightmapTex(TexturesOf(textures), probes);
      }, {"textures", "probes"})
      .StaticMethod("ChangeLightmapTex", [](engine::Texture2D* texture) { CoreUtils::ChangeLightmapTex(texture); },
                    {"texture"})
      .StaticMethod("CopyText", &CoreUtils::CopyText, {"text"})
      .StaticMethod("AddLowMemoryCallback",
                    [](std::function<void()> cb) { CoreUtils::AddLowMemoryCallback(ToDelegate(std::move(cb))); },
                    {"callback"})
      .StaticMethod("RemoveLowMemoryCallback",
                    [](std::function<void()> cb) { CoreUtils::RemoveLowMemoryCallback(ToDelegate(std::move(cb))); },
                    {"callback"})
      .Done();
}

const engine::TypeInfo& FPSCounter::RegisterType() {
  using engine::TypeBuilder;
  // The level enum and the config type are registered before FPSCounter, whose serialized
  // _levelConfigs and level callbacks are built on them.
  TypeBuilder<Level>("FPSCounter.PerformanceLevel")
      .Enum("Unknown", Level::Unknown).Enum("Good", Level::Good).Enum("NotBad", Level::NotBad).Enum("Bad", Level::Bad)
      .Done();
  TypeBuilder<PerformanceLevelConfig>("FPSCounter.PerformanceLevelConfig")
      .Serialized("level", &PerformanceLevelConfig::level)
      .Serialized("fpsBaseLine", &PerformanceLevelConfig::fpsBaseLine)
      .Done();
  return TypeBuilder<FPSCounter>("FPSCounter")
      .Base<engine::Behaviour>()
      .Serialized("_avgFrameCount", &FPSCounter::_avgFrameCount)
      .Serialized("_debugEnable", &FPSCounter::_debugEnable)
      .Serialized("_levelConfigs", &FPSCounter::_levelConfigs)
      .StaticProperty("Instance", &FPSCounter::Instance, nullptr)
      .Field("fps", &FPSCounter::fps)
      .ReadOnly("performanceLevel", &FPSCounter::performanceLevel)
      .Method("BeginCheck", &FPSCounter::BeginCheck)
      .Method("EndCheck", &FPSCounter::EndCheck)
      .Method("ConfigPerformanceLevel", &FPSCounter::ConfigPerformanceLevel, {"level", "fpsBaseLine"})
      .Method("ConfigPerformanceLevels",
              [](FPSCounter& f, const std::vector<int32_t>& levels, const std::vector<int32_t>& fpsBaseLines) {
                // Scripts pass levels as plain integers, which LevelsOf converts first. The two
                // lists are not compared in length here, so that is left to
                // ConfigPerformanceLevels.
                f.ConfigPerformanceLevels(LevelsOf(levels), fpsBaseLines);
              },
              {"levels", "fpsBaseLines"})
      .WriteOnly("onPerformanceLevelChanged", [](FPSCounter& f, std::function<void(Level, Level)> cb) {
        // Assigning replaces the previous handler as a whole; it does not add a second one. The
        // property is write-only, so a script cannot read the handler back to chain it.
        f.onPerformanceLevelChanged = ToDelegate(std::move(cb));
      })
      .Done();
}

const engine::TypeInfo& BatteryDetect::RegisterType() {
  return engine::TypeBuilder<BatteryDetect>("BatteryDetect")
      .Base<engine::Behaviour>()
      .WriteOnly("onUpdate", [](BatteryDetect& b, std::function<void(float, engine::BatteryStatus)> cb) {
        // A plain assignment, so the last handler set by a script is the one in effect. It
        // receives a float and the battery status.
        b.onUpdate = ToDelegate(std::move(cb));
      })
      .WriteOnly("intervalSeconds", &BatteryDetect::set_intervalSeconds)
      .Done();
}

const engine::TypeInfo& NetworkReachableDetect::RegisterType() {
  return engine::TypeBuilder<NetworkReachableDetect>("NetworkReachableDetect")
      .Base<engine::Behaviour>()
      .WriteOnly("onNetworkChanged", [](NetworkReachableDetect& n, std::function<void(engine::NetworkReachability)> cb) {
        // Replaces the earlier handler, as with the other callback properties here.
        n.onNetworkChanged = ToDelegate(std::move(cb));
      })
      .Done();
}

namespace LB::Launch {

// Unlike GameBoot::RegisterType, these functions keep no static result, so calling this again
// would run all the type builders a second time. The four registrations do not use each other's
// types; FPSCounter registers its own helper types itself.
void RegisterLaunchTypes() {
  CoreUtils::RegisterType();
  FPSCounter::RegisterType();
  BatteryDetect::RegisterType();
  NetworkReachableDetect::RegisterType();
}

}  // namespace LB::Launch
