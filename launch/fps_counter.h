#pragma once
// FPSCounter: a running average of the frame time over a window of frames
// (real time), the frame rate from it, and the performance level of the
// configured thresholds; a level change is reported only once the window is
// full. Frames whose measured time is 0 or less are not counted.

#include <cstdint>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"

namespace engine {
class TypeInfo;
}

class FPSCounter : public engine::Behaviour {
 public:
  enum class PerformanceLevel : int32_t { Unknown = 0, Good = 1, NotBad = 2, Bad = 3 };
  struct PerformanceLevelConfig {
    PerformanceLevel level = PerformanceLevel::Unknown;
    int32_t fpsBaseLine = 60;  // the lowest frame rate that still counts as this level
  };
  using LevelChanged = engine::Delegate<void(PerformanceLevel now, PerformanceLevel before)>;

  // The last created counter, or null.
  static FPSCounter* Instance() { return _instance.Get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  PerformanceLevel performanceLevel() const { return _lastPerformanceLevel; }
  void BeginCheck();
  void EndCheck() { _running = false; }
  void ConfigPerformanceLevel(PerformanceLevel level, int32_t fpsBaseLine);
  // Arrays of different length log an error and change nothing; a level given twice throws engine::ArgumentError.
  void ConfigPerformanceLevels(const std::vector<PerformanceLevel>& levels, const std::vector<int32_t>& fpsBaseLines);
  const std::vector<PerformanceLevelConfig>& levelConfigs() const { return _levelConfigs; }

  LevelChanged onPerformanceLevelChanged;
  int32_t _avgFrameCount = 100;
  bool _debugEnable = false;
  std::vector<PerformanceLevelConfig> _levelConfigs;
  int32_t fps = 0;

  static const engine::TypeInfo& RegisterType();

 private:
  void Measure();
  void SortLevels();

  static inline engine::Ref<FPSCounter> _instance;
  float _avgFrameDuration = 0;
  float _lastFpsTime = 0;
  int32_t _frameCount = 0;
  PerformanceLevel _lastPerformanceLevel = PerformanceLevel::Unknown;
  bool _running = false;
};

const char* PerformanceLevelName(FPSCounter::PerformanceLevel level);
