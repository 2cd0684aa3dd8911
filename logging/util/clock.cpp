#include "logging/util/clock.h"

#include "platform/engine/time/time.h"

namespace tarnlog {

engine::DateTime LocalNow() {
  using namespace std::chrono;
  const auto utc = engine::Clock::UtcNow();
  // The machine's offset costs a zone lookup: ask once per second per thread.
  thread_local int64_t cached_second = INT64_MIN;
  thread_local seconds cached_offset{0};
  const int64_t second = floor<seconds>(utc.time_since_epoch()).count();
  if (second != cached_second) {
    cached_offset = engine::Clock::UtcOffset();
    cached_second = second;
  }
  engine::DateTime d = engine::DateTime::FromTimePoint(utc + cached_offset);
  d.utc_offset_minutes = static_cast<int>(cached_offset.count() / 60);
  return d;
}

}  // namespace tarnlog

namespace tarnlog {

int64_t CurrentUtcSecond() {
  return std::chrono::floor<std::chrono::seconds>(engine::Clock::UtcNow().time_since_epoch()).count();
}

}  // namespace tarnlog
