#pragma once
// Script utilities: device, time, text, layer and memory helpers, including
// the formatter of the "ClientContent" localisation tag. Main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/custom_format.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"

namespace engine {
class Texture2D;
class LightProbes;
class TypeInfo;
}  // namespace engine

class CoreUtils {
 public:
  // 1970-01-01 00:00:00.
  static engine::DateTime UNIX_ZERO();

  static int32_t simulatePlatform() { return 11; }
  static bool developmentBuild() { return false; }
  static std::string systemLanguage();
  // The name of that system-language value (its number as text when it names none).
  static std::string LanguageStr(int32_t language);
  // The device's country, or "".
  static std::string regionName();
  // The local offset from UTC in whole hours; 0 when it cannot be read.
  static int32_t systemTimeZone();
  static double GetUTCTimeSeconds();
  static std::string FormatTimeFromSeconds(double seconds, const std::string& format);
  static std::string Format(const std::string& value, const std::vector<std::string>& ps);
  // Every "ClientContent" tag replaced by its localised text; the text as it
  // was (with the error logged) when formatting fails.
  static std::string FormatLocalizeTags(const std::string& text);
  static bool IsLayerInMask(int32_t layer, int32_t mask);
  static int32_t LayerNamesToMask(const std::vector<std::string>& layers);
  static void GC();
  static std::vector<engine::Object*> FindObjectsOfTypeAll(const engine::TypeInfo& type);
  static void ChangeLightmapTex(const std::vector<engine::Texture2D*>& textures, engine::LightProbes* probes);
  static void ChangeLightmapTex(engine::Texture2D* texture);
  static void CopyText(const std::string& text);
  static void AddLowMemoryCallback(engine::Delegate<void()> callback);
  static void RemoveLowMemoryCallback(const engine::Delegate<void()>& callback);

  static const engine::TypeInfo& RegisterType();
};
