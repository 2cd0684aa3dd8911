// Script registrations of the device state and the baked-lighting records.

#include "platform/engine/app/application.h"
#include "platform/engine/app/device.h"
#include "platform/engine/app/social.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/render/lightmaps.h"

namespace engine {

namespace {
constexpr const char* kEngine = TypeRegistry::kEngineAssembly;

// The array is taken by reference so that N is deduced from the braced list and callers name only
// E. The registered name is the string of each pair, independent of how the C++ enumerator is
// spelled. Done comes last, after the loop has added the values.
template <class E, size_t N>
void RegisterEnum(const char* name, const std::pair<const char*, E> (&values)[N]) {
  TypeBuilder<E> b(name);
  b.Assembly(kEngine);
  for (const auto& [n, v] : values) b.Enum(n, v);
  b.Done();
}
}  // namespace

// DoRegister calls this after RegisterObjects, so Object, the base of LightProbes, is registered
// by then. LightmapsMode and LightProbes likewise come before LightmapSettings, whose static
// properties use them.
void RegisterDeviceTypes() {
  {
    TypeBuilder<SystemLanguage> b("TarnEngine.SystemLanguage");
    b.Assembly(kEngine);
    // Walks the numeric values from 0 up to and including Unknown and takes each name from
    // SystemLanguageName, so no second list of names is kept here. This relies on the values being
    // contiguous with Unknown the highest: a language numbered above Unknown would not be
    // registered.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i)
      b.Enum(SystemLanguageName(static_cast<SystemLanguage>(i)), static_cast<SystemLanguage>(i));
    b.Done();
  }
  // The enums from here on are listed pair by pair, so an enumerator added to the C++ type is not
  // registered until it is added to its list too.
  RegisterEnum<RuntimePlatform>("TarnEngine.RuntimePlatform",
                                {{"OSXEditor", RuntimePlatform::OSXEditor}, {"OSXPlayer", RuntimePlatform::OSXPlayer},
                                 {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                 {"WindowsEditor", RuntimePlatform::WindowsEditor},
                                 {"IPhonePlayer", RuntimePlatform::IPhonePlayer}, {"Android", RuntimePlatform::Android},
                                 {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
                                 {"LinuxEditor", RuntimePlatform::LinuxEditor},
                                 {"WebGLPlayer", RuntimePlatform::WebGLPlayer}});
  RegisterEnum<BatteryStatus>("TarnEngine.BatteryStatus",
                              {{"Unknown", BatteryStatus::Unknown}, {"Charging", BatteryStatus::Charging},
                               {"Discharging", BatteryStatus::Discharging},
                               {"NotCharging", BatteryStatus::NotCharging}, {"Full", BatteryStatus::Full}});
  RegisterEnum<NetworkReachability>(
      "TarnEngine.NetworkReachability",
      {{"NotReachable", NetworkReachability::NotReachable},
       {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
       {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}});
  RegisterEnum<LightmapsMode>("TarnEngine.LightmapsMode", {{"NonDirectional", LightmapsMode::NonDirectional},
                                                           {"CombinedDirectional", LightmapsMode::CombinedDirectional}});

  TypeBuilder<LightProbes>("TarnEngine.LightProbes").Assembly(kEngine).Base<Object>()
      .ReadOnly("count", &LightProbes::count)
      .Done();
  // Both properties are static and are reached without an instance, which is why neither a base
  // nor a constructor is given.
  TypeBuilder<LightmapSettings>("TarnEngine.LightmapSettings").Assembly(kEngine)
      .StaticProperty("lightmapsMode", &LightmapSettings::lightmapsMode, &LightmapSettings::set_lightmapsMode)
      .StaticProperty("lightProbes", &LightmapSettings::lightProbes, &LightmapSettings::set_lightProbes)
      .Done();
  TypeBuilder<ILocalUser>("TarnEngine.SocialPlatforms.ILocalUser").Assembly(kEngine).Interface()
      .ReadOnly("id", &ILocalUser::id)
      .ReadOnly("userName", &ILocalUser::userName)
      .ReadOnly("authenticated", &ILocalUser::authenticated)
      .Done();
}

}  // namespace engine
