/*
 * Records the life of probe tweens as text lines in one shared list, so a test can compare the
 * exact order of hook calls. The fixture installs the probe hooks before a test body runs, which
 * also empties the list and the faults. A test then makes tweens with MakeProbe, moves time with
 * Step and may set a fault that runs inside a hook.
 */
#pragma once
// A recording state type and a fixture for the handle-tween tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"
#include "tween/async/tween_composites.h"
#include "tween/async/tween_operation.h"

namespace tween_test {

using namespace VK::TweenAsync;
// The engine's own operations on a handle.
using Access = VK::TweenAsync::detail::TweenOperationAccess;

// Each hook call appends "<id>:start", "<id>:update@<elapsed>", "<id>:complete:<status>", "<id>:release".
struct Probe {
  int id = 0;
};

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Optional faults, by hook.
struct Faults {
  std::function<void(const ActionState&)> onUpdate;
  std::function<void()> onStart;
  std::function<void()> onComplete;
  std::function<void()> onPreRelease;
};
inline Faults& ProbeFaults() {
  static Faults faults;
  return faults;
}

// Trims the six decimals of std::to_string so expected lines stay short: 0.5 gives "0.500000" and
// then "0.5". The decimal point stops the trimming, so 100 becomes "100." and then "100", keeping
// its own zeros.
inline std::string Num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

inline void InstallProbeHooks() {
  Calls().clear();
  ProbeFaults() = {};
  TweenAction<Probe>::RegisterStart([](Probe& p) {
    // The line is recorded before the fault runs, here and in the other hooks, so a fault that
    // throws still leaves proof that the hook was reached.
    Calls().push_back(std::to_string(p.id) + ":start");
    if (ProbeFaults().onStart) ProbeFaults().onStart();
  });
  TweenAction<Probe>::RegisterUpdate([](ActionState a, Probe& p) {
    Calls().push_back(std::to_string(p.id) + ":update@" + Num(a.elapsedTime()));
    if (ProbeFaults().onUpdate) ProbeFaults().onUpdate(a);
  });
  TweenAction<Probe>::RegisterComplete([](ActionState a, Probe& p) {
    Calls().push_back(std::to_string(p.id) + ":complete:" + TweenStatusName(a.status()));
    if (ProbeFaults().onComplete) ProbeFaults().onComplete();
  });
  TweenAction<Probe>::RegisterPreRelease([](ActionState, Probe& p) {
    Calls().push_back(std::to_string(p.id) + ":release");
    if (ProbeFaults().onPreRelease) ProbeFaults().onPreRelease();
  });
}

inline TweenOperation MakeProbe(int id, float duration, bool ignoreTimeScale = false) {
  TweenOptions options(duration);
  options.ignoreTimeScale = ignoreTimeScale;
  return TweenAction<Probe>::Prepare(Probe{id}, options);
}

inline int CountOf(const std::string& call) {
  int n = 0;
  for (const auto& c : Calls()) n += c == call;
  return n;
}

class TweenFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    InstallProbeHooks();
  }
  void TearDown() override {
    // Faults go before the engine does: they may capture locals of the finished test, and a hook
    // called during engine teardown would otherwise still run them.
    ProbeFaults() = {};
    EngineFixture::TearDown();
  }

 public:
  // One frame of `dt` seconds.
  void Step(float dt) { Tick(1, dt); }
};

}  // namespace tween_test
