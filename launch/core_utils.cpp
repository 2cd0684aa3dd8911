/*
 * Gathers small static helpers that mostly forward to the engine, converting types and handling
 * edge cases on the way. Localised text takes the longest path: FormatLocalizeTags runs a shared
 * formatter, which calls ClientContent for each matching tag, and that calls Localize with the
 * tag's parameters. Times are computed from UNIX_ZERO in whole ticks, and layer masks are built in
 * unsigned arithmetic. The formatter is the one object kept between calls.
 */
#include "launch/core_utils.h"

#include <cmath>
#include <exception>
#include <memory>
#include <mutex>

#include "boot/services/native_utils.h"
#include "l10n/localize.h"
#include "platform/engine/app/device.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/render/lightmaps.h"
#include "platform/engine/time/time.h"
#include "platform/engine/ui/layers.h"
#include "ui/widgets/text/custom_text_formatter.h"

namespace {

using LanternbrookUI::CustomTextFormatter;

// The tag's parameters "P0", "P1", ... up to the first missing one, then the localised text of the tag's value.
std::string ClientContent(std::shared_ptr<CustomTextFormatter::TagInfo> tag) {
  if (!tag) return {};
  std::vector<engine::Value> ps;
  // With P0, P1 and P3 present the loop stops at P2, so P3 is not passed on. The numbering must
  // have no gaps.
  for (int i = 0;; ++i) {
    std::string key = "P";  // appended: "P" + text gives GCC 12 a false -Wrestrict
    key += std::to_string(i);
    const std::string* v = tag->GetValue(key);
    if (!v) break;
    ps.emplace_back(*v);
  }
  // A tag without a value is looked up under the empty key.
  return ULocalization::Localize::GetValueFormat(tag->tagValue.value_or(std::string()), ps);
}

// Built on the first call and deliberately not deleted, so it stays usable while other statics are
// destroyed at exit. The static initialiser runs once, so the tag is registered once.
CustomTextFormatter& TextFormatter() {
  static CustomTextFormatter* f = [] {
    auto* formatter = new CustomTextFormatter();
    formatter->AddTagFormatter("ClientContent", CustomTextFormatter::TagFormatter(&ClientContent));
    return formatter;
  }();
  return *f;
}

}  // namespace

engine::DateTime CoreUtils::UNIX_ZERO() { return engine::DateTime::Make(1970, 1, 1); }

std::string CoreUtils::systemLanguage() { return engine::SystemLanguageName(engine::Device::systemLanguage()); }

std::string CoreUtils::LanguageStr(int32_t language) {
  std::string name = engine::SystemLanguageName(static_cast<engine::SystemLanguage>(language));
  return name.empty() ? std::to_string(language) : name;
}

std::string CoreUtils::regionName() { return LB::Native::CommonNativeUtils::country().value_or(std::string()); }

int32_t CoreUtils::systemTimeZone() {
  try {
    engine::DateTime now = engine::DateTime::FromTimePoint(engine::Clock::Now());
    // The offset is counted in seconds and stored in minutes: 19800 s becomes 330.
    now.utc_offset_minutes = static_cast<int>(engine::Clock::UtcOffset().count() / 60);
    const std::string text = engine::FormatDateTime(now, "%z");
    size_t used = 0;
    const int hours = std::stoi(text, &used);
    // The whole text must be a number. If stoi stops before the end, the result is 0 rather than a
    // partly read value.
    return used == text.size() ? hours : 0;
  } catch (const std::exception&) {
    // stoi throws when the text has no leading number or one too large. That also ends as 0.
    return 0;
  }
}

double CoreUtils::GetUTCTimeSeconds() {
  // Both operands are points in UTC, so the local offset does not enter. The fraction of a second
  // survives in the double.
  const auto since = engine::Clock::UtcNow() - UNIX_ZERO().ToTimePoint();
  return std::chrono::duration<double>(since).count();
}

// UNIX_ZERO plus the seconds, rounded to the millisecond (half away from
// zero), counted in 100 ns ticks from 0001-01-01 so that the whole calendar up
// to 9999-12-31 fits; what lies beyond it is refused as the platform's date
// arithmetic refuses it.
std::string CoreUtils::FormatTimeFromSeconds(double seconds, const std::string& format) {
  constexpr int64_t kTicksPerMillisecond = 10000;
  constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
  constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
  constexpr int64_t kDaysTo1970 = 719162;    // 0001-01-01 to 1970-01-01
  constexpr int64_t kDaysTo10000 = 3652059;  // 0001-01-01 to 10000-01-01
  // The whole calendar span in milliseconds, about 3.2e14. Holding the input below it before the
  // cast keeps the conversion defined, and the later product with 10000 plus the 1970 offset,
  // about 3.8e18, still fits in int64_t.
  constexpr int64_t kMaxMillis = kDaysTo10000 * 86400 * 1000;
  // The last tick before 10000-01-01, hence the minus one.
  constexpr int64_t kMaxTicks = kDaysTo10000 * kTicksPerDay - 1;
  // Adds half a unit away from zero, and the cast below then truncates: 0.0625 s gives 62.5 + 0.5
  // = 63 ms, and -0.0625 s gives -63 ms.
  const double rounded = seconds * 1000 + (seconds >= 0 ? 0.5 : -0.5);
  // NaN and infinities fail this test too.
  if (!(std::fabs(rounded) < static_cast<double>(kMaxMillis)))
    throw engine::ArgumentOutOfRangeError("value", "Value to add was out of range.");
  const int64_t millis = static_cast<int64_t>(rounded);  // truncation keeps it inside the bound
  const int64_t ticks = kDaysTo1970 * kTicksPerDay + millis * kTicksPerMillisecond;
  // The first check bounds the distance from 1970, not the date itself, so a result before year 1
  // or after 9999 is caught here.
  if (ticks < 0 || ticks > kMaxTicks)
    throw engine::ArgumentOutOfRangeError("value",
                                          "The added or subtracted value results in an un-representable DateTime.");
  // Ticks are not negative at this point, so division and remainder split cleanly even before
  // 1970. For -1 second, days is 719161 and rest is 863990000000, which is 1969-12-31 23:59:59.
  const int64_t days = ticks / kTicksPerDay;
  const int64_t rest = ticks % kTicksPerDay;
  // The day count is moved back to the 1970 epoch that sys_days uses. It may be negative.
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days - kDaysTo1970}}};
  engine::DateTime d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  const int64_t secs = rest / kTicksPerSecond;
  d.hour = static_cast<int>(secs / 3600);
  d.minute = static_cast<int>(secs / 60 % 60);
  d.second = static_cast<int>(secs % 60);
  // What remains of the second, in 100 ns ticks, times 100: 63 ms is 630000 ticks, or 63000000 ns.
  d.nanosecond = rest % kTicksPerSecond * 100;
  return engine::FormatDateTime(d, format);
}

std::string CoreUtils::Format(const std::string& value, const std::vector<std::string>& ps) {
  std::vector<engine::Value> args(ps.begin(), ps.end());
  // Nothing is caught here, so a formatting error thrown by FormatValues reaches the caller,
  // unlike in FormatLocalizeTags.
  return engine::FormatValues(value, args);
}

std::string CoreUtils::FormatLocalizeTags(const std::string& text) {
  try {
    return TextFormatter().Format(text);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return text;
  }
}

// Shift counts are taken modulo 32, so a layer of -1 (an unknown name) is bit 31.
bool CoreUtils::IsLayerInMask(int32_t layer, int32_t mask) {
  // Reducing the count also keeps the shift below 32, beyond which C++ leaves it undefined. Layer
  // 33 therefore tests bit 1.
  return ((static_cast<uint32_t>(mask) >> (static_cast<uint32_t>(layer) & 31u)) & 1u) != 0;
}

// Sets one bit per name. Repeated names set the same bit, an empty list gives 0, and an unknown
// name sets bit 31 by the rule above. The mask is unsigned until the end so that bit 31 can be
// shifted in, and a result with that bit is negative.
int32_t CoreUtils::LayerNamesToMask(const std::vector<std::string>& layers) {
  uint32_t mask = 0;
  for (const std::string& name : layers)
    mask |= 1u << (static_cast<uint32_t>(engine::LayerMask::NameToLayer(name)) & 31u);
  return static_cast<int32_t>(mask);
}

// The engine's unused assets go; the host has no collector of its own to run.
void CoreUtils::GC() { engine::Resources::UnloadUnusedAssets(); }

std::vector<engine::Object*> CoreUtils::FindObjectsOfTypeAll(const engine::TypeInfo& type) {
  return engine::FindObjectsOfTypeAll(type);
}

// Replaces the whole lightmap list, with one entry per texture in the given order and the second
// field of each left empty. Null probes leave the current ones in place.
void CoreUtils::ChangeLightmapTex(const std::vector<engine::Texture2D*>& textures, engine::LightProbes* probes) {
  std::vector<engine::LightmapData> maps;
  maps.reserve(textures.size());
  for (engine::Texture2D* t : textures) maps.push_back({engine::Ref<engine::Texture2D>(t), {}});
  engine::LightmapSettings::set_lightmaps(std::move(maps));
  engine::LightmapSettings::set_lightmapsMode(engine::LightmapsMode::CombinedDirectional);
  if (probes) engine::LightmapSettings::set_lightProbes(probes);
}

void CoreUtils::ChangeLightmapTex(engine::Texture2D* texture) { ChangeLightmapTex({texture}, nullptr); }

void CoreUtils::CopyText(const std::string& text) { engine::Device::SetSystemCopyBuffer(text); }

void CoreUtils::AddLowMemoryCallback(engine::Delegate<void()> callback) {
  engine::Device::lowMemory().Add(std::move(callback));
}

void CoreUtils::RemoveLowMemoryCallback(const engine::Delegate<void()>& callback) {
  engine::Device::lowMemory().Remove(callback);
}
