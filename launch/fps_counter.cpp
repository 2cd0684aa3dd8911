/*
 * Measures the real time between updates while a check is running, keeps a running average and
 * maps the resulting frame rate to a configured level. BeginCheck resets the measurement and
 * Update feeds it. Measure relies on the level list being sorted from the highest threshold down,
 * which Start and both Config methods ensure. Code that edits _levelConfigs directly after Start
 * must restore that order.
 */
#include "launch/fps_counter.h"

#include <algorithm>
#include <utility>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/saturate.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/time/time.h"

const char* PerformanceLevelName(FPSCounter::PerformanceLevel level) {
  switch (level) {
    case FPSCounter::PerformanceLevel::Unknown: return "Unknown";
    case FPSCounter::PerformanceLevel::Good: return "Good";
    case FPSCounter::PerformanceLevel::NotBad: return "NotBad";
    case FPSCounter::PerformanceLevel::Bad: return "Bad";
  }
  return "Unknown";
}

void FPSCounter::Awake() {
  _instance = this;
  engine::DontDestroyOnLoad(GetSceneObject());
}

void FPSCounter::Start() { SortLevels(); }

void FPSCounter::Update() {
  if (_running) Measure();
}

void FPSCounter::OnApplicationPause(bool paused) {
  // Places the last frame one average frame before the resume, so the time spent paused is not
  // averaged in as one huge frame.
  if (!paused && _running) _lastFpsTime = engine::Time::realtimeSinceStartup() - _avgFrameDuration;
}

// The last level is kept, so a new check that arrives at the same level reports no change.
void FPSCounter::BeginCheck() {
  _running = true;
  _frameCount = 0;
  _lastFpsTime = engine::Time::realtimeSinceStartup();
  _avgFrameDuration = 0;
}

void FPSCounter::Measure() {
  const float now = engine::Time::realtimeSinceStartup();
  const float dt = now - _lastFpsTime;
  _lastFpsTime = now;
  if (!(dt > 0)) return;  // no time passed (or the clock went back): not a frame to average
  const int32_t window = std::max<int32_t>(1, _avgFrameCount);
  // The count stops at the window size. From then on each new frame weighs 1/window and older ones
  // fade out gradually instead of dropping off.
  const int32_t n = std::min(_frameCount + 1, window);
  _frameCount = n;
  // Three frames averaging 0.02 s followed by one of 0.04 s give 0.04/4 + 0.02*3/4 = 0.025 s.
  _avgFrameDuration = n == 1 ? dt : dt / static_cast<float>(n) + _avgFrameDuration * static_cast<float>(n - 1) / static_cast<float>(n);
  fps = engine::SaturatingCast<int32_t>(1.0f / _avgFrameDuration);

  // The first threshold at or below fps wins. With 50 and 30 configured, 40 fps takes the second,
  // and 20 fps matches none and stays Unknown.
  PerformanceLevel level = PerformanceLevel::Unknown;
  for (const PerformanceLevelConfig& c : _levelConfigs) {
    if (c.fpsBaseLine <= fps) {
      level = c.level;
      break;
    }
  }
  if (n != window || level == _lastPerformanceLevel) return;
  const PerformanceLevel before = _lastPerformanceLevel;
  if (_debugEnable)
    engine::Debug::LogFormat("Performance Level Change from {0} to {1}", PerformanceLevelName(before),
                             PerformanceLevelName(level));
  // Updated before the callback, so a listener that reads performanceLevel sees the new level.
  _lastPerformanceLevel = level;
  if (LevelChanged cb = onPerformanceLevelChanged; cb.IsAlive()) cb(level, before);
}

void FPSCounter::SortLevels() {
  // Stable, so levels with equal thresholds keep their configured order and the earlier one wins.
  std::stable_sort(_levelConfigs.begin(), _levelConfigs.end(),
                   [](const PerformanceLevelConfig& a, const PerformanceLevelConfig& b) { return a.fpsBaseLine > b.fpsBaseLine; });
}

void FPSCounter::ConfigPerformanceLevel(PerformanceLevel level, int32_t fpsBaseLine) {
  for (PerformanceLevelConfig& c : _levelConfigs)
    if (c.level == level) c.fpsBaseLine = fpsBaseLine;
  SortLevels();
}

void FPSCounter::ConfigPerformanceLevels(const std::vector<PerformanceLevel>& levels,
                                         const std::vector<int32_t>& fpsBaseLines) {
  if (levels.size() != fpsBaseLines.size()) {
    engine::Debug::LogError("ConfigPerformanceLevels failed! Params Length not match");
    return;
  }
  // The map is filled before a threshold is touched, so a duplicate level throws with the
  // configuration unchanged. Levels that have no entry in _levelConfigs are ignored.
  engine::OrderedMap<PerformanceLevel, int32_t> map;
  for (size_t i = 0; i < levels.size(); ++i) map.Add(levels[i], fpsBaseLines[i]);
  for (PerformanceLevelConfig& c : _levelConfigs)
    if (const int32_t* b = map.Find(c.level)) c.fpsBaseLine = *b;
  SortLevels();
}
