/*
 * Keeps one generator state for the whole process and draws numbers from it. Current builds that
 * state from seed 0 on first use; InitState and set_state replace it, and each draw through value
 * or Range advances it by one step, so the order of calls decides the results. RegisterType
 * exposes the seed, value and both ranges to the reflection system.
 */
#include "platform/engine/math/random.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

// Spreads a seed over the four words (splitmix32 steps); never all zero.
Random::State Seeded(int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  auto mix = [&x]() {
    x += 0x9E3779B9u;
    uint32_t z = x;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
  };
  Random::State s;
  s.s0 = mix();
  s.s1 = mix();
  s.s2 = mix();
  s.s3 = mix();
  // Xorshift maps an all-zero state to itself and would return 0 forever; set_state guards against
  // the same case.
  if (s == Random::State{}) s.s0 = 1;
  return s;
}

Random::State& Current() {
  static Random::State s = Seeded(0);
  // Being static, this registers the reset callback once, on first use.
  static const int reset = RegisterReset([] { s = Seeded(0); });
  (void)reset;
  return s;
}

}  // namespace

void Random::InitState(int32_t seed) { Current() = Seeded(seed); }

Random::State Random::state() { return Current(); }

void Random::set_state(State s) {
  if (s == State{}) s.s0 = 1;
  Current() = s;
}

uint32_t Random::Next() {
  State& s = Current();
  uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

// 23 bits fit a float exactly, so the top value divides to exactly 1.
float Random::value() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // The span can exceed int32_t: the full range gives 4294967295, hence the 64-bit arithmetic.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int32_t>(min + static_cast<int64_t>(Next() % span));
}

const TypeInfo& Random::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Random>("TarnEngine.Random")
        .Assembly(TypeRegistry::kEngineAssembly)
        .StaticMethod("InitState", &Random::InitState, {"seed"})
        .StaticProperty("value", &Random::value, nullptr)
        .StaticMethod("Range", [](float a, float b) { return Random::Range(a, b); }, {"minInclusive", "maxInclusive"})
        .StaticMethod("Range", [](int32_t a, int32_t b) { return Random::Range(a, b); }, {"minInclusive", "maxExclusive"})
        .Done();
  }();
  return t;
}

}  // namespace engine
