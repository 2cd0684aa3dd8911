#pragma once
// The floor of the per-frame ease rows: the same ease, called through a
// function pointer the optimiser cannot see through (as a tween calls the
// ease it was given), over N floats, each with its own time, written out.
// Per float: time += dt; out = from + (to - from) * ease(clamp(time / length)).
#include <benchmark/benchmark.h>

#include <vector>

namespace bench_tween {

struct EaseFloor {
  using Fn = float (*)(float);
  explicit EaseFloor(int n, Fn ease, float length)
      : times(static_cast<size_t>(n), 0.0f), out(static_cast<size_t>(n), 0.0f), fn(ease), seconds(length) {}

  // One frame.
  [[gnu::noinline]] void Frame(float dt) {
    Fn ease = fn;
    benchmark::DoNotOptimize(ease);
    const float from = 0.0f, to = 100.0f;
    float* t = times.data();
    float* o = out.data();
    const size_t n = times.size();
    for (size_t i = 0; i < n; ++i) {
      const float time = t[i] + dt;
      t[i] = time;
      float x = time / seconds;
      x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
      o[i] = from + (to - from) * ease(x);
    }
    benchmark::ClobberMemory();
  }

  std::vector<float> times, out;
  Fn fn;
  float seconds;
};

}  // namespace bench_tween
