/*
 * Answers game-time queries from the current engine's state and keeps a wall clock in three
 * process-wide atomics. Time's getters go through one helper and fall back to fixed values when
 * there is no engine. Clock reads either the system clock or a stored UTC instant, chosen by a
 * flag, and adds the UTC offset to get local time.
 */
#include "platform/engine/time/time.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "platform/engine/base/saturate.h"
#include "platform/engine/engine_internal.h"

namespace engine {

namespace {

// Null without an engine, which is what sends each getter to its fallback value.
const detail::EngineState* S() {
  Engine* e = Engine::Current();
  return e ? &e->State() : nullptr;
}

// Marks the offset as unset; 0 cannot do that because it is a real offset, that of UTC itself.
constexpr int64_t kNoOffset = std::numeric_limits<int64_t>::min();
std::atomic<bool> g_set{false};
std::atomic<int64_t> g_utc_ns{0};
std::atomic<int64_t> g_offset_s{kNoOffset};

int64_t SystemNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t MachineOffsetSeconds(int64_t utc_ns) {
  std::time_t t = static_cast<std::time_t>(utc_ns / 1000000000);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

int Time::frameCount() { return S() ? S()->frame_count : 0; }
float Time::deltaTime() { return S() ? S()->delta : 0.0f; }
float Time::unscaledDeltaTime() { return S() ? S()->unscaled_delta : 0.0f; }
float Time::time() { return S() ? static_cast<float>(S()->time) : 0.0f; }
float Time::unscaledTime() { return S() ? static_cast<float>(S()->unscaled_time) : 0.0f; }
float Time::realtimeSinceStartup() { return S() ? static_cast<float>(S()->realtime) : 0.0f; }
double Time::timeAsDouble() { return S() ? S()->time : 0.0; }
double Time::unscaledTimeAsDouble() { return S() ? S()->unscaled_time : 0.0; }
double Time::realtimeSinceStartupAsDouble() { return S() ? S()->realtime : 0.0; }
float Time::timeScale() { return S() ? S()->time_scale : 1.0f; }

void Time::SetTimeScale(float scale) {
  Engine* e = Engine::Current();
  if (!e) return;
  // Written as a negated comparison so that NaN, which fails every comparison, is rejected too;
  // isfinite then stops infinity.
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Debug::LogError("The time scale must be a finite value of 0 or more.");
    return;
  }
  e->State().time_scale = scale;
}

Clock::TimePoint Clock::UtcNow() {
  int64_t ns = g_set.load(std::memory_order_acquire) ? g_utc_ns.load(std::memory_order_relaxed) : SystemNs();
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::nanoseconds(ns)));
}

std::chrono::seconds Clock::UtcOffset() {
  int64_t off = g_offset_s.load(std::memory_order_relaxed);
  if (off != kNoOffset) return std::chrono::seconds(off);
  // The offset is looked up for the clock's own instant, so a clock set to a summer date gets that
  // date's daylight-saving offset.
  auto utc = std::chrono::duration_cast<std::chrono::nanoseconds>(UtcNow().time_since_epoch()).count();
  return std::chrono::seconds(MachineOffsetSeconds(utc));
}

Clock::TimePoint Clock::Now() { return UtcNow() + UtcOffset(); }

void Clock::SetUtcNow(TimePoint utc) {
  // The instant is stored before the flag is released, so a reader that sees the flag set also
  // sees the instant.
  g_utc_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(utc.time_since_epoch()).count(),
                 std::memory_order_relaxed);
  g_set.store(true, std::memory_order_release);
}

void Clock::SetUtcOffset(std::chrono::seconds offset) { g_offset_s.store(offset.count(), std::memory_order_relaxed); }

void Clock::Advance(std::chrono::nanoseconds by) {
  // Without a stored instant there is nothing to add to, so the present one is frozen first.
  if (!g_set.load(std::memory_order_acquire)) SetUtcNow(UtcNow());
  g_utc_ns.fetch_add(by.count(), std::memory_order_relaxed);
}

void Clock::UseSystemClock() {
  g_set.store(false, std::memory_order_release);
  g_offset_s.store(kNoOffset, std::memory_order_relaxed);
}

bool Clock::IsSet() { return g_set.load(std::memory_order_acquire); }

void Clock::AdvanceFrame(float dt) {
  // A NaN, zero or negative dt fails the test. A dt of 0.5 adds 500,000,000 ns.
  if (dt > 0.0f && g_set.load(std::memory_order_acquire)) {
    g_utc_ns.fetch_add(SaturatingRoundAwayFromZero<int64_t>(static_cast<double>(dt) * 1e9), std::memory_order_relaxed);
  }
}

}  // namespace engine
