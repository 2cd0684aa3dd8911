#pragma once
// Game time of the current Engine, and the wall clock.
//
// Time (main thread) reads the frame clock: scaled time advances by dt × timeScale per
// frame, unscaled time and real time since start-up by dt. Without an Engine
// every value is 0 and the time scale 1.
//
// Clock is the wall clock (local and UTC). It follows the system clock until a
// test sets it; a set clock stands still except for Advance and the frames'
// real time (each Tick moves it by dt). It is safe to read from any thread.

#include <chrono>

namespace engine {

class Time {
 public:
  static int frameCount();
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static double realtimeSinceStartupAsDouble();
  static float timeScale();
  // 0 freezes scaled time (and WaitForSeconds); a negative or NaN scale logs an error and changes nothing.
  static void SetTimeScale(float scale);
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Local wall time: UTC shifted by the local offset (on the system clock's scale).
  static TimePoint Now();
  static TimePoint UtcNow();
  // The local time's offset from UTC: the machine's, unless a test set one.
  static std::chrono::seconds UtcOffset();

  // Sets the clock (it stops following the system clock).
  static void SetUtcNow(TimePoint utc);
  // Sets the clock by local time, with the current offset.
  static void SetNow(TimePoint local) { SetUtcNow(local - UtcOffset()); }
  static void SetUtcOffset(std::chrono::seconds offset);
  // Moves a set clock forward (sets it first, from the system clock, when it was not set).
  static void Advance(std::chrono::nanoseconds by);
  // Back to the system clock and the machine's offset.
  static void UseSystemClock();
  static bool IsSet();

  // Called by the Engine with each frame's real time.
  static void AdvanceFrame(float dt);
};

}  // namespace engine
