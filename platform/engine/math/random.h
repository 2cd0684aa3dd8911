#pragma once
// The engine's random numbers: one seeded generator (xorshift128) for the
// whole engine, reseeded with 0 whenever an Engine is created so that runs
// repeat; tests set the seed or the whole state.

#include <cstdint>

namespace engine {

class TypeInfo;

class Random {
 public:
  struct State {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    bool operator==(const State&) const = default;
  };

  static void InitState(int32_t seed);
  static State state();
  static void set_state(State s);

  // In [0, 1], both ends included.
  static float value();
  // In [min, max] (the ends swapped when min > max).
  static float Range(float min, float max);
  // In [min, max) ; min when max <= min.
  static int32_t Range(int32_t min, int32_t max);

  static const TypeInfo& RegisterType();

 private:
  static uint32_t Next();
};

}  // namespace engine
