#pragma once
// Device facts of the current Engine: from its configuration, or defaults a
// test may change. Without an Engine the texts are empty and numbers 0.

#include <string>

namespace engine {

class SystemInfo {
 public:
  static std::string deviceUniqueIdentifier();
  static std::string deviceModel();
  static std::string deviceName();
  static std::string operatingSystem();
  // Megabytes.
  static int systemMemorySize();
  static std::string graphicsDeviceName();
  static int graphicsShaderLevel();
  static bool supportsInstancing();

  // Tests: the facts a device would report.
  static void SetSystemMemorySize(int megabytes);
  static void SetGraphicsDeviceName(const std::string& name);
  static void SetGraphicsShaderLevel(int level);
  static void SetSupportsInstancing(bool supported);
};

}  // namespace engine
