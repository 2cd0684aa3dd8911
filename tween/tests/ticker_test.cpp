/*
 * Checks how the static ticker walks its list of callbacks while those callbacks add, remove or
 * throw. Recorders append their name to a shared log and may then act on the ticker, so the log
 * gives the exact order of a walk. The list is shared by the whole process, and tests that fill it
 * by hand clear it before their recorders go out of scope. A long pseudo-random run compares the
 * ticker with a plain list, and the last test covers the behaviour that drives it from start-up
 * until the engine quits.
 */
#include "tween/async/tween_ticker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/time/time.h"
#include "tween_test_support.h"

namespace {

using VK::TweenAsync::TweenTickBehaviour;
using VK::TweenAsync::TweenTicker;
using TickData = TweenTicker::TickData;

// A callback that records its runs and may act on the ticker.
struct Recorder {
  Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
  std::vector<float> deltas;
  // The callback is a captureless function with the recorder's address passed as self, so a
  // recorder must stay at one address while it is registered. The name is logged before the action
  // runs, which means that a throwing action still leaves its trace.
  TweenTicker::TickAction tick{this, [](void* self, const TickData& d) {
                                 auto* r = static_cast<Recorder*>(self);
                                 r->log->push_back(r->name);
                                 r->deltas.push_back(d.scaledDeltaTime());
                                 if (r->action) r->action();
                               }};
};

class TickerTest : public tween_test::TweenFixture {
 public:
  std::vector<std::string> log;
};

TEST_F(TickerTest, TickDataScalesTheDelta) {
  TickData d(0.5f, 0.25f);
  EXPECT_EQ(d.unscaledDeltaTime(), 0.5f);
  // Scaled is the unscaled delta times the scale: 0.5 * 0.25 = 0.125.
  EXPECT_EQ(d.scaledDeltaTime(), 0.125f);
}

TEST_F(TickerTest, RemovalDuringTheWalkNeverSkipsTheNext) {
  Recorder a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  a.action = [&] { EXPECT_TRUE(TweenTicker::RemoveTick(a.tick)); };  // removes itself at index 0
  b.action = [&] { TweenTicker::RemoveTick(a.tick); };              // already gone: no shift
  c.action = [&] { TweenTicker::RemoveTick(d.tick); };              // after the current one: shortens the walk
  for (auto* r : {&a, &b, &c, &d}) TweenTicker::AddTick(r->tick);
  // When a removes itself, b moves into index 0 and the walk must step back to meet it. The failed
  // removal in b must not cause such a step, or b would run twice. Removing d, which is still
  // ahead, just makes the walk end after c.
  TweenTicker::Tick(TickData(0.1f, 1.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(TweenTicker::Count(), 2);
  log.clear();
  TweenTicker::Tick(TickData(0.1f, 1.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(TweenTicker::RemoveTick(d.tick));
  TweenTicker::Clear();
}

TEST_F(TickerTest, AddedDuringTheWalkRunsInTheSameWalk) {
  Recorder a{"a", &log}, b{"b", &log};
  a.action = [&] {
    // Without this check every walk would add b once more, since the ticker accepts duplicates.
    if (!b.tick.Registered()) TweenTicker::AddTick(b.tick);
  };
  TweenTicker::AddTick(a.tick);
  TweenTicker::Tick(TickData(0.2f, 0.5f));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // The late callback gets the same data as the others: 0.2 * 0.5 = 0.1.
  EXPECT_EQ(b.deltas, std::vector<float>{0.1f});
  TweenTicker::Clear();
}

TEST_F(TickerTest, AFaultIsLoggedAndTheCallbackStays) {
  Recorder a{"a", &log}, b{"b", &log};
  a.action = [] { throw std::runtime_error("tick failed"); };
  TweenTicker::AddTick(a.tick);
  TweenTicker::AddTick(b.tick);
  // The exception stays inside the walk: b still runs after a, and a remains registered for the
  // next one.
  TweenTicker::Tick(TickData(0.1f, 1.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(a.tick.Registered());
  ExpectLog(engine::LogType::Exception, "tick failed");
  TweenTicker::Clear();
}

TEST_F(TickerTest, DuplicatesAreRemovedFirstEntryFirst) {
  Recorder a{"a", &log}, b{"b", &log};
  TweenTicker::AddTick(a.tick);
  TweenTicker::AddTick(b.tick);
  TweenTicker::AddTick(a.tick);
  // The entries are a, b, a. Taking out the first leaves b, a, which the order of the log
  // confirms; taking out the last would have left a, b.
  EXPECT_TRUE(TweenTicker::RemoveTick(a.tick));
  TweenTicker::Tick(TickData(0.1f, 1.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(TweenTicker::RemoveTick(a.tick));
  EXPECT_FALSE(TweenTicker::RemoveTick(a.tick));
  TweenTicker::Clear();
  EXPECT_FALSE(b.tick.Registered());
}

// Adds and removals, outside and inside walks, against a plain list that
// removes first entries: the walk order, the registration counts and the
// first-entry rule survive every compaction.
TEST_F(TickerTest, CompactionKeepsOrderAndFirstEntries) {
  constexpr int kCallbacks = 5;
  // Recorders are held by pointer because each one's tick refers to its own address, which must
  // not change when the vector grows.
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (int i = 0; i < kCallbacks; ++i) recorders.push_back(std::make_unique<Recorder>(std::to_string(i), &log));
  auto rotate = [](int v) { return v % (kCallbacks - 1) + 1; };  // 1, 2, 3, 4, 1, ...
  // Each run of callback 0 removes the first entry of the victim, whether
  // the walk has passed it or not, and moves on to the next victim.
  int victim = 1;
  recorders[0]->action = [&] {
    TweenTicker::RemoveTick(recorders[static_cast<size_t>(victim)]->tick);
    victim = rotate(victim);
  };
  std::vector<int> model;  // the entries, in walk order
  // The fixed seed makes each run the same, so a step number in a failure message can be
  // reproduced. Unsigned arithmetic wraps on overflow by definition, and the shift drops the low
  // bits, which repeat quickly in this kind of generator.
  uint32_t seed = 12345;
  auto roll = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 1000);
  };
  for (int step = 0; step < 600; ++step) {
    const int r = roll();
    const int i = r % kCallbacks;
    // Out of 1000 rolls about 450 add, 400 remove and 150 walk, so the list tends to grow slowly
    // and to hold duplicates.
    if (r < 450) {
      TweenTicker::AddTick(recorders[static_cast<size_t>(i)]->tick);
      model.push_back(i);
    } else if (r < 850) {
      auto at = std::find(model.begin(), model.end(), i);
      const bool had = at != model.end();
      if (had) model.erase(at);
      EXPECT_EQ(TweenTicker::RemoveTick(recorders[static_cast<size_t>(i)]->tick), had) << "step " << step;
    } else {
      // Removed entries are only marked, so the indices of the model's walk stay put. With entries
      // 1, 0, 1 and victim 1, the walk runs the first 1, then 0 marks it as gone, and the second 1
      // still runs; 0, 1 are left. An entry marked before the walk reaches it is skipped.
      std::vector<bool> alive(model.size(), true);
      std::vector<std::string> expected;
      int nextVictim = victim;
      for (size_t k = 0; k < model.size(); ++k) {
        if (!alive[k]) continue;
        expected.push_back(std::to_string(model[k]));
        if (model[k] != 0) continue;
        for (size_t f = 0; f < model.size(); ++f) {
          if (alive[f] && model[f] == nextVictim) {
            alive[f] = false;
            break;
          }
        }
        // The victim moves on even if no entry was found, just as in the real callback.
        nextVictim = rotate(nextVictim);
      }
      std::vector<int> left;
      for (size_t k = 0; k < model.size(); ++k) {
        if (alive[k]) left.push_back(model[k]);
      }
      model = left;
      log.clear();
      TweenTicker::Tick(TickData(0.1f, 1.0f));
      EXPECT_EQ(log, expected) << "step " << step;
      // Both sides advance the victim once for each run of callback 0, so equal values also
      // confirm how often it ran.
      EXPECT_EQ(victim, nextVictim);
    }
    // A fatal check stops at the first step where the two lists differ, since the later steps
    // would fail as a result of it.
    ASSERT_EQ(TweenTicker::Count(), static_cast<int>(model.size())) << "step " << step;
    for (int k = 0; k < kCallbacks; ++k) {
      const bool listed = std::find(model.begin(), model.end(), k) != model.end();
      ASSERT_EQ(recorders[static_cast<size_t>(k)]->tick.Registered(), listed) << "step " << step;
    }
  }
  TweenTicker::Clear();
}

TEST_F(TickerTest, TheBehaviourIsMadeAtStartUpAndClearsOnQuit) {
  auto* object = engine::SceneObject::Find("TweenTickBehaviour");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetComponent<TweenTickBehaviour>(), nullptr);
  auto op = tween_test::MakeProbe(1, 10.0f);
  Tick();
  EXPECT_TRUE(op.isRunning());
  // The test adds nothing to the ticker by hand; the entry comes from starting the operation.
  // Quitting must remove it although the operation, with a length of 10, is far from done.
  EXPECT_EQ(TweenTicker::Count(), 1);
  engine().Quit();
  EXPECT_EQ(TweenTicker::Count(), 0);
}

}  // namespace
