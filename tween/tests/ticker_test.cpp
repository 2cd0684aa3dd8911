#include "tween/async/tween_ticker.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(d.scaledDeltaTime(), 0.125f);
}

TEST_F(TickerTest, RemovalDuringTheWalkNeverSkipsTheNext) {
  Recorder a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  a.action = [&] { EXPECT_TRUE(TweenTicker::RemoveTick(a.tick)); };  // removes itself at index 0
  b.action = [&] { TweenTicker::RemoveTick(a.tick); };              // already gone: no shift
  c.action = [&] { TweenTicker::RemoveTick(d.tick); };              // after the current one: shortens the walk
  for (auto* r : {&a, &b, &c, &d}) TweenTicker::AddTick(r->tick);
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
    if (!b.tick.Registered()) TweenTicker::AddTick(b.tick);
  };
  TweenTicker::AddTick(a.tick);
  TweenTicker::Tick(TickData(0.2f, 0.5f));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(b.deltas, std::vector<float>{0.1f});
  TweenTicker::Clear();
}

TEST_F(TickerTest, AFaultIsLoggedAndTheCallbackStays) {
  Recorder a{"a", &log}, b{"b", &log};
  a.action = [] { throw std::runtime_error("tick failed"); };
  TweenTicker::AddTick(a.tick);
  TweenTicker::AddTick(b.tick);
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
  EXPECT_TRUE(TweenTicker::RemoveTick(a.tick));
  TweenTicker::Tick(TickData(0.1f, 1.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(TweenTicker::RemoveTick(a.tick));
  EXPECT_FALSE(TweenTicker::RemoveTick(a.tick));
  TweenTicker::Clear();
  EXPECT_FALSE(b.tick.Registered());
}

TEST_F(TickerTest, TheBehaviourIsMadeAtStartUpAndClearsOnQuit) {
  auto* object = engine::SceneObject::Find("TweenTickBehaviour");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetComponent<TweenTickBehaviour>(), nullptr);
  auto op = tween_test::MakeProbe(1, 10.0f);
  Tick();
  EXPECT_TRUE(op.isRunning());
  EXPECT_EQ(TweenTicker::Count(), 1);
  engine().Quit();
  EXPECT_EQ(TweenTicker::Count(), 0);
}

}  // namespace
