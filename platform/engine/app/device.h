#pragma once
// Device state a script may read beyond the app facts: the system language as
// the engine's enumeration, the runtime-platform code, the battery, the
// low-memory notice and the clipboard. Tests set what a device would report;
// every value returns to its default when an Engine is created or destroyed.
// Main thread.

#include <string>

#include "platform/engine/base/delegate.h"

namespace engine {

// The engine's system-language values, with their numbers.
enum class SystemLanguage {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7,
  Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15,
  Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
  Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29,
  Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
  Turkish = 37, Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
};

// The value's name ("English", "ChineseSimplified"); "" for a number that names none.
std::string SystemLanguageName(SystemLanguage language);
// The value of a name; Unknown for a name that is none.
SystemLanguage SystemLanguageFromName(const std::string& name);

// The engine's runtime-platform codes.
enum class RuntimePlatform {
  OSXEditor = 0, OSXPlayer = 1, WindowsPlayer = 2, WindowsEditor = 7, IPhonePlayer = 8, Android = 11,
  LinuxPlayer = 13, LinuxEditor = 16, WebGLPlayer = 17,
};
std::string RuntimePlatformName(RuntimePlatform platform);
// The code of a platform name (Application::platform()); LinuxPlayer for a name that is none.
RuntimePlatform RuntimePlatformFromName(const std::string& name);

enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };
std::string BatteryStatusName(BatteryStatus status);

class Device {
 public:
  // The configured language (Application::systemLanguage()) as the enumeration.
  static SystemLanguage systemLanguage();
  // The code of the configured platform (Application::platform()).
  static RuntimePlatform platform();

  // 0 to 1, or -1 when unknown (the default).
  static float batteryLevel();
  static BatteryStatus batteryStatus();
  static void SetBattery(float level, BatteryStatus status);  // tests

  // Fired by NotifyLowMemory (the device warning that memory runs low).
  static CallbackList<>& lowMemory();
  static void NotifyLowMemory();

  // The system clipboard.
  static std::string systemCopyBuffer();
  static void SetSystemCopyBuffer(std::string text);
};

}  // namespace engine
