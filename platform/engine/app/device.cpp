/*
 * Translates the configured language and platform names into enumeration values, and holds the
 * battery, low-memory and clipboard state that tests set. The name lookups work on two constant
 * tables and take their input from Application. The rest lives in one DeviceState reached through
 * State(), so a reset restores its defaults and drops the low-memory handlers along with it.
 */
#include "platform/engine/app/device.h"

#include <array>
#include <utility>

#include "platform/engine/app/application.h"
#include "platform/engine/base/resettable_state.h"

namespace engine {

namespace {

// Indexed by the SystemLanguage number, so the order must match the enumeration exactly: entry 10
// is "English" and entry 42, the last, is "Unknown". A new language needs the same position in
// both.
constexpr std::array<const char*, 43> kLanguages = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",  "Catalan",       "Chinese",
    "Czech",     "Danish",     "Dutch",      "English",    "Estonian",   "Faroese",       "Finnish",
    "French",    "German",     "Greek",      "Hebrew",     "Hungarian",  "Icelandic",     "Indonesian",
    "Italian",   "Japanese",   "Korean",     "Latvian",    "Lithuanian", "Norwegian",     "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak",  "Slovenian",     "Spanish",
    "Swedish",   "Thai",       "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};

// Pairs instead of an indexed array, because the codes have gaps: WindowsPlayer is 2 and
// WindowsEditor is 7.
constexpr std::pair<RuntimePlatform, const char*> kPlatforms[] = {
    {RuntimePlatform::OSXEditor, "OSXEditor"},       {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"}, {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"}, {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},   {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
};

struct DeviceState {
  float battery_level = -1.0f;
  BatteryStatus battery_status = BatteryStatus::Unknown;
  CallbackList<> low_memory;
  std::string clipboard;
};

DeviceState& State() { return ResettableState<DeviceState>(); }

}  // namespace

std::string SystemLanguageName(SystemLanguage language) {
  // A negative number turns into a huge size_t, so the single upper bound check rejects it as
  // well.
  const auto i = static_cast<size_t>(language);
  return i < kLanguages.size() ? kLanguages[i] : "";
}

// Compares exact names from the start of the table; "English" is found at index 10 and returns
// that number as the enumerator, while "english" gives Unknown.
SystemLanguage SystemLanguageFromName(const std::string& name) {
  for (size_t i = 0; i < kLanguages.size(); ++i)
    if (name == kLanguages[i]) return static_cast<SystemLanguage>(i);
  return SystemLanguage::Unknown;
}

std::string RuntimePlatformName(RuntimePlatform platform) {
  for (const auto& [code, name] : kPlatforms)
    if (code == platform) return name;
  // A code not in the table comes back as its decimal digits, for example "5".
  return std::to_string(static_cast<int>(platform));
}

RuntimePlatform RuntimePlatformFromName(const std::string& name) {
  for (const auto& [code, n] : kPlatforms)
    if (name == n) return code;
  return RuntimePlatform::LinuxPlayer;
}

std::string BatteryStatusName(BatteryStatus status) {
  switch (status) {
    case BatteryStatus::Unknown: return "Unknown";
    case BatteryStatus::Charging: return "Charging";
    case BatteryStatus::Discharging: return "Discharging";
    case BatteryStatus::NotCharging: return "NotCharging";
    case BatteryStatus::Full: return "Full";
  }
  // There is no default case above, so a number outside the enumeration ends here and is returned
  // as digits.
  return std::to_string(static_cast<int>(status));
}

SystemLanguage Device::systemLanguage() { return SystemLanguageFromName(Application::systemLanguage()); }
// With no Engine the platform name is empty, matches no table entry and gives LinuxPlayer; the
// language above gives Unknown in the same way.
RuntimePlatform Device::platform() { return RuntimePlatformFromName(Application::platform()); }

float Device::batteryLevel() { return State().battery_level; }
BatteryStatus Device::batteryStatus() { return State().battery_status; }
// Both values are stored as given, without clamping, so the caller keeps the level within 0 to 1
// or uses -1.
void Device::SetBattery(float level, BatteryStatus status) {
  State().battery_level = level;
  State().battery_status = status;
}

CallbackList<>& Device::lowMemory() { return State().low_memory; }
void Device::NotifyLowMemory() {
  CallbackList<> snapshot = State().low_memory;  // a handler may change the list
  snapshot.Invoke();
}

std::string Device::systemCopyBuffer() { return State().clipboard; }
void Device::SetSystemCopyBuffer(std::string text) { State().clipboard = std::move(text); }

}  // namespace engine
