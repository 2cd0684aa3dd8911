// The frame loop's services: time, the wall clock, key input, app facts, quit
// and pause, resets, phase hooks and the wiring of the engine's services.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/app/application.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/app/system_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/tests/lifecycle_probe.h"
#include "platform/engine/threading/sync_context.h"
#include "platform/engine/time/time.h"

namespace {

using engine::Application;
using engine::Clock;
using engine::Input;
using engine::KeyCode;
using engine::SceneObject;
using engine::Time;
using engine_test::Events;
using engine_test::Probe;
using Strings = std::vector<std::string>;

// Adds a clean event log to the engine fixture; the probes and hooks in these cases all write to
// that one log.
class EngineFrameTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The log is reached through a free function and not owned by the fixture, so entries from an
    // earlier case could remain. Clearing after the base SetUp also drops anything logged while
    // the engine started.
    Events().clear();
  }
};

TEST_F(EngineFrameTest, TimeAdvancesByScaledAndUnscaledDelta) {
  // The scale and dt columns are inputs. The time and unscaled columns are running totals expected
  // after that frame, so the order of the rows matters.
  struct Step {
    float scale;
    float dt;
    float time;
    float unscaled;
  };
  // At scale 2, a 0.5 s frame moves time from 0.5 to 1.5 but unscaled time from 0.5 to 1.0. At
  // scale 0 only the unscaled total moves. A negative delta still counts as a frame but adds
  // nothing to either total.
  const Step steps[] = {{1.0f, 0.5f, 0.5f, 0.5f}, {2.0f, 0.5f, 1.5f, 1.0f}, {0.0f, 0.5f, 1.5f, 1.5f},
                        {1.0f, -1.0f, 1.5f, 1.5f}};
  int frame = 0;
  for (const Step& s : steps) {
    Time::SetTimeScale(s.scale);
    Tick(1, s.dt);
    ++frame;
    EXPECT_EQ(Time::frameCount(), frame);
    EXPECT_FLOAT_EQ(Time::time(), s.time);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), s.unscaled);
    // Under the fixture, real time follows the deltas passed to Tick and not the machine's clock,
    // which allows an exact comparison.
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), s.unscaled);
    EXPECT_FLOAT_EQ(Time::deltaTime(), s.dt > 0 ? s.dt * s.scale : 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), s.dt > 0 ? s.dt : 0.0f);
  }
  Time::SetTimeScale(-1.0f);
  // The negative scale is refused with an error log, and the 1.0 set by the last row stays in
  // force.
  EXPECT_EQ(Time::timeScale(), 1.0f);
  ExpectLog(engine::LogType::Error, "time scale");
}

TEST_F(EngineFrameTest, TheWallClockCanBeSetAndFollowsFrames) {
  using namespace std::chrono;
  // A fixed start makes every later comparison exact, whatever the machine's own time is.
  const Clock::TimePoint t0 = Clock::TimePoint(seconds(1700000000));
  Clock::SetUtcNow(t0);
  Clock::SetUtcOffset(hours(8));
  EXPECT_TRUE(Clock::IsSet());
  EXPECT_EQ(Clock::UtcNow(), t0);
  // The offset shifts Now alone; UtcNow stays at the value that was set.
  EXPECT_EQ(Clock::Now(), t0 + hours(8));
  Tick(1, 0.5f);
  EXPECT_EQ(Clock::UtcNow(), t0 + milliseconds(500));
  Clock::Advance(seconds(10));
  // The half second from the frame and the ten seconds added by hand sum to 10500 ms.
  EXPECT_EQ(Clock::UtcNow(), t0 + milliseconds(10500));
  Relaunch();
  EXPECT_FALSE(Clock::IsSet());  // each engine starts on the system clock
}

TEST_F(EngineFrameTest, KeysGoDownAreHeldAndGoUp) {
  // Each row injects its key changes, runs one frame, then states what must be visible. Rows build
  // on each other, because a key stays held until a row releases it.
  struct Frame {
    std::vector<std::pair<KeyCode, bool>> inject;  // key, pressed
    bool down, held, up, any;
  };
  const Frame frames[] = {
      {{}, false, false, false, false},
      {{{KeyCode::Escape, true}}, true, true, false, true},
      {{}, false, true, false, true},
      {{{KeyCode::Escape, true}}, false, true, false, true},  // a second press while held is no edge
      {{{KeyCode::Escape, false}}, false, false, true, false},
      {{}, false, false, false, false},
  };
  for (const Frame& f : frames) {
    for (auto [key, pressed] : f.inject) pressed ? Input::PressKey(key) : Input::ReleaseKey(key);
    // Looks between injection and Tick, when the change must not show yet. Rows without injection
    // are exempt: after the row that pressed the key, its down edge is still readable until the
    // next Tick.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape) && !f.inject.empty()) << "input applies at the next frame";
    Tick();
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), f.down);
    EXPECT_EQ(Input::GetKey(KeyCode::Escape), f.held);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), f.up);
    EXPECT_EQ(Input::anyKey(), f.any);
    // A key that was not injected must stay up while Escape is held.
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
  }
  Input::PressKey(KeyCode::Mouse0);
  Input::PressKey(KeyCode::A);
  Tick();
  EXPECT_TRUE(Input::anyKeyDown());
  // Releasing everything still goes through a frame, so A reports a proper up edge after the next
  // Tick.
  Input::ReleaseAll();
  Tick();
  EXPECT_FALSE(Input::anyKey());
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST_F(EngineFrameTest, NamedAxesButtonsAndTypedText) {
  struct Case {
    std::vector<KeyCode> held;
    float horizontal, vertical;
    bool submit, cancel;
  };
  // Two keys for the same direction do not add up: LeftArrow with A gives -1, not -2. They do not
  // outweigh a single opposite key either, so W against DownArrow and S gives 0.
  const Case cases[] = {
      {{}, 0, 0, false, false},
      {{KeyCode::RightArrow}, 1, 0, false, false},
      {{KeyCode::A}, -1, 0, false, false},
      {{KeyCode::LeftArrow, KeyCode::D}, 0, 0, false, false},  // opposite keys cancel out
      {{KeyCode::LeftArrow, KeyCode::A}, -1, 0, false, false},
      {{KeyCode::W, KeyCode::DownArrow, KeyCode::S}, 0, 0, false, false},
      {{KeyCode::S}, 0, -1, false, false},
      {{KeyCode::Return}, 0, 0, true, false},
      {{KeyCode::KeypadEnter, KeyCode::Escape}, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.held) Input::PressKey(k);
    Tick();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
    EXPECT_EQ(Input::GetButtonDown("Submit"), c.submit);
    EXPECT_EQ(Input::GetButton("Cancel"), c.cancel);
    // Worked out from the held keys and not from the axis value, since LeftArrow with D sums to 0
    // yet still counts as a button press.
    bool horizontal_key = false;
    for (KeyCode k : c.held)
      horizontal_key |= k == KeyCode::LeftArrow || k == KeyCode::RightArrow || k == KeyCode::A || k == KeyCode::D;
    EXPECT_EQ(Input::GetButtonDown("Horizontal"), horizontal_key);  // a key of the axis went down, whatever it sums to
    // Leaves no key held for the next row, and the same frame supplies the up edge that is checked
    // for Submit.
    Input::ReleaseAll();
    Tick();
    EXPECT_EQ(Input::GetButtonUp("Submit"), c.submit);
  }
  // Unknown names read as neutral values and do not throw.
  EXPECT_EQ(Input::GetAxisRaw("Unknown"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Unknown"));

  Input::TypeText("ab");
  // Text typed in several calls before one frame is joined in order, with backspace and newline
  // kept as characters.
  Input::TypeText("\b\n");
  EXPECT_EQ(Input::inputString(), "");  // the next frame's
  Tick();
  EXPECT_EQ(Input::inputString(), "ab\b\n");
  // Typed text lasts for a single frame, so a second Tick with no typing empties it.
  Tick();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(EngineFrameTest, AppFactsComeFromTheConfiguration) {
  // Paths, names and device facts are compared with the fixture's configuration, so the case holds
  // whatever values it carries. Platform and language are compared with literals instead.
  EXPECT_EQ(Application::persistentDataPath(), config().persistent_data_path);
  EXPECT_EQ(Application::streamingAssetsPath(), config().streaming_assets_path);
  EXPECT_EQ(Application::temporaryCachePath(), config().temporary_cache_path);
  EXPECT_TRUE(Application::isPlaying());
  EXPECT_EQ(Application::platform(), "Android");
  EXPECT_TRUE(Application::isMobilePlatform());
  EXPECT_EQ(Application::version(), config().version);
  EXPECT_EQ(Application::productName(), config().product_name);
  EXPECT_EQ(Application::systemLanguage(), "English");
  EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), config().device_unique_identifier);
  EXPECT_EQ(engine::SystemInfo::deviceModel(), config().device_model);
  EXPECT_EQ(engine::SystemInfo::operatingSystem(), config().operating_system);
  // Memory size and reachability can be set at run time, and the getters must return the new value
  // straight away.
  engine::SystemInfo::SetSystemMemorySize(2048);
  EXPECT_EQ(engine::SystemInfo::systemMemorySize(), 2048);
  Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
  EXPECT_STREQ(engine::NetworkReachabilityName(Application::internetReachability()), "NotReachable");
  Application::OpenURL("https://example.org/a");
  Application::OpenURL("market://details");
  // The opened addresses are kept in call order, for web and store schemes alike.
  EXPECT_EQ(Application::OpenedUrls(), (Strings{"https://example.org/a", "market://details"}));
}

void OnQuitting() { Events().push_back("quitting"); }

TEST_F(EngineFrameTest, QuitCallsBehavioursThenTheQuittingEvent) {
  SceneObject::Create("A")->AddComponent<Probe>("a");
  auto* off = SceneObject::Create("Off");
  off->AddComponent<Probe>("off");
  off->SetActive(false);
  Application::quitting() += engine::Delegate<void()>(&OnQuitting);
  // Drops whatever adding components and deactivating the object has logged, so that only the quit
  // sequence is compared.
  Events().clear();
  Application::Quit();
  // The behaviour on the inactive object gets no quit call, and the quitting event comes after the
  // behaviours.
  EXPECT_EQ(Events(), (Strings{"a.Quit", "quitting"}));
  EXPECT_TRUE(engine().HasQuit());
  // A second quit must do nothing: the log compared at the end still has one entry of each kind.
  Application::Quit();
  const int frames = Time::frameCount();
  Tick();
  EXPECT_EQ(Time::frameCount(), frames);  // no frames after quitting
  EXPECT_EQ(Events(), (Strings{"a.Quit", "quitting"}));
}

TEST_F(EngineFrameTest, QuitInsideAFrameHappensAtItsEnd) {
  auto* a = SceneObject::Create("A")->AddComponent<Probe>("a");
  // The request is made in the middle of the frame. Late update must still run before the quit
  // call arrives, hence "late" before "a.Quit".
  a->on_update = [](Probe*) { Application::Quit(); };
  a->on_late = [](Probe*) { Events().push_back("late"); };
  Events().clear();
  Tick();
  EXPECT_EQ(Events(), (Strings{"a.Start", "a.Update", "late", "a.Quit"}));
}

TEST_F(EngineFrameTest, PauseReachesBehavioursOnChange) {
  SceneObject::Create("A")->AddComponent<Probe>("a");
  Events().clear();
  engine().Pause(true);
  // Repeating the current state is no change, so three calls leave just one pause and one resume.
  engine().Pause(true);
  engine().Pause(false);
  EXPECT_EQ(Events(), (Strings{"a.Pause", "a.Resume"}));
}

TEST_F(EngineFrameTest, ResetsRunWhenEnginesComeAndGo) {
  int runs = 0;
  int id = engine::RegisterReset([&runs] { ++runs; });
  Relaunch();  // one for the old engine's end, one for the new one's start
  EXPECT_EQ(runs, 2);
  // The callback refers to the local variable runs, so it has to be removed before this scope
  // ends. Otherwise the end of a later engine would call it with a dead reference.
  engine::UnregisterReset(id);
  Relaunch();
  // The count staying at 2 shows that neither the old engine's end nor the new one's start called
  // it again.
  EXPECT_EQ(runs, 2);
}

TEST_F(EngineFrameTest, PhaseHooksRunInTheirPhase) {
  auto* a = SceneObject::Create("A")->AddComponent<Probe>("a");
  a->on_late = [](Probe*) { Events().push_back("late"); };
  int input_id = engine().AddPhaseHook(engine::FramePhase::Input, [] { Events().push_back("input"); });
  engine().AddPhaseHook(engine::FramePhase::Canvas, [] { Events().push_back("canvas"); });
  engine().AddPhaseHook(engine::FramePhase::ImmediateGui, [] { Events().push_back("gui"); });
  Events().clear();
  Tick();
  // Input hooks come before the behaviours, canvas and then GUI hooks after late update.
  // Registration order alone would not show this, since the probe's callbacks sit between them.
  EXPECT_EQ(Events(), (Strings{"input", "a.Start", "a.Update", "late", "canvas", "gui"}));
  engine().RemovePhaseHook(input_id);
  Events().clear();
  Tick();
  // Only the input hook was removed. Start is missing too, because a behaviour starts once.
  EXPECT_EQ(Events(), (Strings{"a.Update", "late", "canvas", "gui"}));
}

TEST_F(EngineFrameTest, TickSecondsWithAFrameOfNoTimeStillEnds) {
  // Frames of zero length never add up to the requested time, so the number of frames has to be
  // bounded in another way. Three is what 0.05 s comes to at 60 frames a second.
  TickSeconds(0.05f, 0.0f);
  EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(EngineFrameTest, TickUntilStopsWhenThePredicateHolds) {
  // Stops at frame 5, well within its limit of 10. The next call uses up its whole limit of 3 and
  // returns false, which brings the count to 8.
  EXPECT_TRUE(TickUntil([] { return Time::frameCount() == 5; }, 10));
  EXPECT_EQ(Time::frameCount(), 5);
  EXPECT_FALSE(TickUntil([] { return false; }, 3));
  EXPECT_EQ(Time::frameCount(), 8);
}

TEST_F(EngineFrameTest, WorkPostedFromAWorkerRunsInTheFrame) {
  auto* a = SceneObject::Create("A")->AddComponent<Probe>("a");
  // Keeps a.Update out of the log, so the expected list shows only where the posted work lands.
  a->record_updates = false;
  a->on_late = [](Probe*) { Events().push_back("late"); };
  engine::SyncContext* ctx = engine::SyncContext::Current();
  ASSERT_EQ(ctx, &engine().MainContext());
  std::thread worker([ctx] {
    EXPECT_FALSE(ctx->IsMainThread());
    ctx->Post([] { Events().push_back("posted"); });
  });
  // Joining before the frame guarantees that the work is already queued when Tick runs.
  worker.join();
  Events().clear();
  Tick();
  // Posted work runs after Start and before late update, in the same frame that picks it up.
  EXPECT_EQ(Events(), (Strings{"a.Start", "posted", "late"}));
}

TEST_F(EngineFrameTest, ServicesAreTheEnginesOwn) {
  EXPECT_EQ(engine::LogConsole::Current(), &engine().Console());
  EXPECT_EQ(engine::Preferences::Current(), &engine().Prefs());
  EXPECT_EQ(engine::ResourceStore::Current(), &engine().Resources());
  engine::PlayerPrefs::SetString("k", "v");
  // Saving before the relaunch is what lets the next engine read the value back.
  engine::PlayerPrefs::Save();
  WriteFile(ResourcePath("Config/Hello.txt"), "hi");
  // The file is written with its extension but loaded without it.
  EXPECT_EQ(engine::Resources::LoadText("Config/Hello").value_or(""), "hi");
  Relaunch();
  EXPECT_EQ(engine::PlayerPrefs::GetString("k"), "v");
  engine::Debug::Log("through the façade");
  ExpectLog(engine::LogType::Log, "through the façade");
}

// Engines replaced by assignment (the new one is built first) or destroyed
// out of order: the newest live engine and its services are current.
TEST(EngineCurrentTest, TheNewestLiveEngineIsCurrentInAnyOrder) {
  // Checks that the engine and its four services agree on who is current. With a null engine,
  // every one of them must be null as well.
  auto services_of = [](engine::Engine* e) {
    EXPECT_EQ(engine::Engine::Current(), e);
    EXPECT_EQ(engine::LogConsole::Current(), e ? &e->Console() : nullptr);
    EXPECT_EQ(engine::SyncContext::Current(), e ? &e->MainContext() : nullptr);
    EXPECT_EQ(engine::Preferences::Current(), e ? &e->Prefs() : nullptr);
    EXPECT_EQ(engine::ResourceStore::Current(), e ? &e->Resources() : nullptr);
  };
  auto e = std::make_unique<engine::Engine>();
  // The new engine is built before the assignment destroys the old one. The old engine's end
  // therefore happens while a newer one is current, and must not clear the newer one's
  // registrations.
  e = std::make_unique<engine::Engine>();
  services_of(e.get());
  engine::Debug::Log("still logging to a live console");
  e.reset();
  services_of(nullptr);
  engine::Debug::Log("no console: goes to stderr");

  auto first = std::make_unique<engine::Engine>();
  auto second = std::make_unique<engine::Engine>();
  services_of(second.get());
  // Destroying the newest engine first has to make the older, still living one current again.
  second.reset();
  services_of(first.get());
  first.reset();
  services_of(nullptr);
}

// Workers posting and saving preferences while the engine shuts down never
// touch its freed services; what arrives after the shutdown is dropped.
TEST(EngineCurrentTest, WorkersPostingThroughShutdownAreSafe) {
  auto e = std::make_unique<engine::Engine>();
  // Both workers read these through references, so they must outlive the threads; the joins below
  // ensure that.
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([&] {
      while (!stop.load()) {
        // Looks up the current context on each call, so a worker holds no pointer to an engine
        // that may be gone by then.
        engine::SyncContext::PostToCurrent([] {});
        engine::PlayerPrefs::SetInt("n", 1);
        engine::PlayerPrefs::Save();
        ++rounds;
      }
    });
  while (rounds.load() < 100) e->Tick(1.0f / 60.0f);
  // The workers are still looping here, so shutdown overlaps with their posts and saves.
  e.reset();
  // Waiting for 100 more rounds from this point makes the workers run for a while with no engine
  // at all.
  const int after = rounds.load();
  while (rounds.load() < after + 100) std::this_thread::yield();
  stop = true;
  // Each thread must be joined before the vector goes away, since destroying a joinable
  // std::thread ends the program.
  for (auto& w : workers) w.join();
  // With no engine left, the work is refused, and the false result tells the caller so.
  EXPECT_FALSE(engine::SyncContext::PostToCurrent([] {}));
}

}  // namespace
