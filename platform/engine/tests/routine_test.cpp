// Frame routines: each wait kind, stopping, the death of the host, exceptions.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/routines/async_operation.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"

namespace {

using engine::AsyncOperation;
using engine::Behaviour;
using engine::EndOfFrame;
using engine::LogType;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Time;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;
using engine::WaitWhile;
using Frames = std::vector<int>;

class Host : public Behaviour {
 public:
  std::vector<std::string>* events = nullptr;
  // Writes only when a test has set events, so the other tests can share this host without a list.
  void LateUpdate() override {
    if (events) events->push_back("late " + std::to_string(Time::frameCount()));
  }
};

// Counts down a number of polls; shows that the engine asks once per frame.
class Countdown : public engine::YieldInstruction {
 public:
  explicit Countdown(int n) : left(n) {}
  bool KeepWaiting() override {
    ++polls;
    // With n = 3 the polls leave 2, 1 and 0, so the third one ends the wait. The first poll
    // happens at the co_await itself, which is why the wait ends in frame 2, not 3.
    return --left > 0;
  }
  int left;
  int polls = 0;
};

// Finishes at its third step.
class ThreeSteps : public AsyncOperation {
 public:
  void Step() override {
    // The cast keeps the division in floating point; in integers the first two steps would report
    // 0.
    SetProgress(static_cast<float>(++steps) / 3.0f);
    if (steps == 3) Finish();
  }
  int steps = 0;
};

// Sets a flag when the routine's frame is destroyed.
struct FrameGuard {
  // Points at a variable of the test, which must outlive the routine's frame, since the destructor
  // writes through it.
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

class RoutineTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Needs a running engine, hence after the base SetUp.
    obj = SceneObject::Create("Host");
    host = obj->AddComponent<Host>();
  }

 public:
  SceneObject* obj = nullptr;
  Host* host = nullptr;
};

struct WaitCase {
  const char* name;
  float time_scale;
  // The list is a parameter, not a capture: a coroutine copies its parameters, here the reference,
  // into its frame, while captures stay in the lambda object and are lost if that goes first.
  std::function<Routine(Frames&)> make;
  Frames expected;  // frame counts at which the routine went on
};

TEST_F(RoutineTest, WaitKindsTable) {
  // Frames are 0.1 s; routines start between frames, at frame 0.
  static bool flag = false;
  const std::vector<WaitCase> cases = {
      {"next frame, twice", 1.0f,
       [](Frames& f) -> Routine {
         co_await NextFrame();
         f.push_back(Time::frameCount());
         co_await NextFrame();
         f.push_back(Time::frameCount());
       },
       {1, 2}},
      {"scaled seconds", 1.0f,
       [](Frames& f) -> Routine {
         // At 0.1 s a frame, 0.2 s have passed in frame 2 and 0.3 s in frame 3, so the wait ends
         // in frame 3.
         co_await WaitForSeconds(0.25f);
         f.push_back(Time::frameCount());
       },
       {3}},
      {"scaled seconds at time scale 0 never end", 0.0f,
       [](Frames& f) -> Routine {
         co_await WaitForSeconds(0.25f);
         f.push_back(Time::frameCount());
       },
       {}},
      {"real seconds ignore the time scale", 0.0f,
       [](Frames& f) -> Routine {
         // The frame length still counts for real time at time scale 0, so this ends in frame 3
         // where the scaled wait never does.
         co_await WaitForSecondsRealtime(0.25f);
         f.push_back(Time::frameCount());
       },
       {3}},
      {"zero seconds wait one frame", 1.0f,
       [](Frames& f) -> Routine {
         co_await WaitForSeconds(0.0f);
         f.push_back(Time::frameCount());
       },
       {1}},
      {"end of frame", 1.0f,
       [](Frames& f) -> Routine {
         co_await EndOfFrame();
         f.push_back(Time::frameCount());
         // Awaited while the end of frame 1 is being handled; it must not be served in that same
         // pass, hence frame 2.
         co_await EndOfFrame();
         f.push_back(Time::frameCount());
       },
       {1, 2}},
      {"wait until", 1.0f,
       [](Frames& f) -> Routine {
         co_await WaitUntil([] { return Time::frameCount() >= 4; });
         f.push_back(Time::frameCount());
       },
       {4}},
      {"wait while", 1.0f,
       [](Frames& f) -> Routine {
         co_await WaitWhile([] { return Time::frameCount() < 2; });
         f.push_back(Time::frameCount());
       },
       {2}},
      {"a predicate already true does not wait", 1.0f,
       [](Frames& f) -> Routine {
         // The predicate is asked before the routine is suspended, so the body goes on inside
         // StartRoutine, still in frame 0.
         co_await WaitUntil([] { return true; });
         f.push_back(Time::frameCount());
       },
       {0}},
      {"a yield instruction is polled once per frame", 1.0f,
       [](Frames& f) -> Routine {
         // Shared ownership lets the routine read polls after the wait is over.
         auto c = std::make_shared<Countdown>(3);
         co_await c;
         f.push_back(Time::frameCount());
         f.push_back(c->polls);
       },
       {2, 3}},
      {"an asynchronous operation", 1.0f,
       [](Frames& f) -> Routine {
         auto op = std::make_shared<ThreeSteps>();
         // Run hands the operation to the engine, which steps it once per frame from frame 1. The
         // third step finishes it, and the routine goes on in that same frame.
         AsyncOperation::Run(op);
         co_await op;
         f.push_back(Time::frameCount());
       },
       {3}},
      {"a nested routine runs to its end first", 1.0f,
       [](Frames& f) -> Routine {
         auto child = [](Frames& g) -> Routine {
           g.push_back(-1);
           co_await NextFrame();
           co_await NextFrame();
           g.push_back(-2);
         };
         // The child starts at once and waits through frames 1 and 2; the parent goes on in frame
         // 2, without losing a frame at the hand-over.
         co_await child(f);
         f.push_back(Time::frameCount());
       },
       {-1, -2, 2}},
      {"a flag set by the test", 1.0f,
       [](Frames& f) -> Routine {
         co_await WaitUntil([] { return flag; });
         f.push_back(Time::frameCount());
       },
       {6}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    flag = false;
    engine::Time::SetTimeScale(tc.time_scale);
    Frames frames;
    // The expected numbers are absolute frame counts, so every case has to start from 0.
    ASSERT_EQ(Time::frameCount(), 0);
    host->StartRoutine(tc.make(frames));
    for (int i = 1; i <= 10; ++i) {
      // Set just before the sixth tick, so the predicate first sees it in frame 6.
      if (i == 6) flag = true;
      Tick(1, 0.1f);
    }
    // A fresh engine (frame 0, time scale 1) for the next case.
    Relaunch();
    // The old object and host went with the old engine, so the pointers are renewed. The relaunch
    // also comes before frames leaves scope, because a routine still waiting, as at time scale 0,
    // holds a reference to it.
    obj = SceneObject::Create("Host");
    host = obj->AddComponent<Host>();
    EXPECT_EQ(frames, tc.expected);
  }
}

TEST_F(RoutineTest, EndOfFrameWaitsComeAfterLateUpdate) {
  std::vector<std::string> events;
  host->events = &events;
  auto r = [](std::vector<std::string>& ev) -> Routine {
    co_await EndOfFrame();
    ev.push_back("eof " + std::to_string(Time::frameCount()));
  };
  host->StartRoutine(r(events));
  Tick();
  EXPECT_EQ(events, (std::vector<std::string>{"late 1", "eof 1"}));
}

TEST_F(RoutineTest, BodyRunsToItsFirstWaitInsideStartRoutine) {
  int steps = 0;
  auto r = [](int& s) -> Routine {
    ++s;
    co_await NextFrame();
    ++s;
  };
  RoutineHandle h = host->StartRoutine(r(steps));
  // No tick has run yet, so this first step was made by StartRoutine itself.
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(h.IsRunning());
  Tick();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(host->RoutineCount(), 0);
}

TEST_F(RoutineTest, StopOneOrAll) {
  int a = 0, b = 0;
  auto loop = [](int& n) -> Routine {
    while (true) {
      ++n;
      co_await NextFrame();
    }
  };
  RoutineHandle ha = host->StartRoutine(loop(a));
  RoutineHandle hb = host->StartRoutine(loop(b));
  Tick(2);
  host->StopRoutine(ha);
  Tick(2);
  // One step at the start and one in each of the first two ticks make 3, then the stop. The other
  // routine gets two more ticks: 1 + 4 = 5.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  EXPECT_FALSE(ha.IsRunning());
  EXPECT_TRUE(hb.IsRunning());
  host->StopAllRoutines();
  Tick(2);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(host->RoutineCount(), 0);
}

TEST_F(RoutineTest, StoppingItselfEndsAtTheNextWait) {
  int after = 0;
  // The handle exists only once StartRoutine returns, by which time the body has run to its first
  // wait. So the routine gets a pointer, and reads it only after that wait.
  RoutineHandle self;
  auto r = [](Host* h, RoutineHandle* me, int& n) -> Routine {
    co_await NextFrame();
    // The routine is running here, so its frame cannot be freed yet; the stop takes effect when it
    // next suspends, and the second increment is never reached.
    h->StopRoutine(*me);
    ++n;  // the current step still completes
    co_await NextFrame();
    ++n;
  };
  self = host->StartRoutine(r(host, &self, after));
  Tick(3);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
  Frames frames;
  auto worker = [](Frames& f) -> Routine {
    co_await WaitForSeconds(0.25f);
    // The 100 marks entries of the worker: it wakes in frame 3 and writes 103.
    f.push_back(100 + Time::frameCount());
  };
  RoutineHandle w = host->StartRoutine(worker(frames));
  auto waiter = [](RoutineHandle h, Frames& f) -> Routine {
    // Waiting on a handle only watches the other routine, which the host keeps running by itself.
    // Whether the end is seen in frame 3 or 4 depends on which of the two is handled first.
    co_await h;
    f.push_back(Time::frameCount());
  };
  host->StartRoutine(waiter(w, frames));
  Tick(6, 0.1f);
  // The waiter sees the worker finished in the next frame's routine pass at the latest.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], 103);
  EXPECT_GE(frames[1], 3);
  EXPECT_LE(frames[1], 4);
}

struct HostDeath {
  const char* name;
  std::function<void(RoutineTest&, SceneObject*, Host*)> kill;
  int steps;  // a deferred destroy lets the routine run once more, in the frame it is flushed
};

TEST_F(RoutineTest, RoutinesDieWithTheirHost) {
  const std::vector<HostDeath> cases = {
      {"destroyed object", [](RoutineTest&, SceneObject* o, Host*) { engine::Destroy(o); }, 3},
      {"destroyed immediately", [](RoutineTest&, SceneObject* o, Host*) { engine::DestroyImmediate(o); }, 2},
      {"destroyed behaviour", [](RoutineTest&, SceneObject*, Host* h) { engine::Destroy(h); }, 3},
      {"disabled behaviour", [](RoutineTest&, SceneObject*, Host* h) { h->SetEnabled(false); }, 2},
      {"deactivated object", [](RoutineTest&, SceneObject* o, Host*) { o->SetActive(false); }, 2},
      {"deactivated parent",
       [](RoutineTest&, SceneObject* o, Host*) { o->GetTransform()->Parent()->GetSceneObject()->SetActive(false); },
       2},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The parent is there for the case that deactivates it: the victim's own active flag stays
    // set, but it is no longer active in the hierarchy, and that must end its routines too.
    auto* parent = SceneObject::Create("Parent");
    auto* o = SceneObject::Create("Victim", parent);
    auto* h = o->AddComponent<Host>();
    int steps = 0;
    bool frame_destroyed = false;
    auto r = [](int& n, bool* gone) -> Routine {
      // The loop never ends by itself, so the flag can only be set when the engine destroys the
      // suspended frame. A routine that was merely never resumed again would leave it false.
      FrameGuard guard{gone};
      while (true) {
        ++n;
        co_await NextFrame();
      }
    };
    RoutineHandle handle = h->StartRoutine(r(steps, &frame_destroyed));
    Tick();
    // Two steps have been made by now, one in StartRoutine and one in the tick. Disabling,
    // deactivating and immediate destruction leave it at 2, while Destroy waits for the end of the
    // frame and so allows a third.
    tc.kill(*this, o, h);
    Tick(3);
    EXPECT_EQ(steps, tc.steps);
    EXPECT_TRUE(frame_destroyed);
    EXPECT_FALSE(handle.IsRunning());
    engine::DestroyImmediate(parent);
  }
}

TEST_F(RoutineTest, AWaitThatEndsItsOwnRoutineReturnsBeforeTheRoutineGoes) {
  // The predicate lives in the routine's frame: ending the routine from inside
  // it must wait until it has returned.
  const std::vector<HostDeath> cases = {
      {"destroys the host's object at once", [](RoutineTest&, SceneObject* o, Host*) { engine::DestroyImmediate(o); }, 0},
      {"destroys the host at once", [](RoutineTest&, SceneObject*, Host* h) { engine::DestroyImmediate(h); }, 0},
      {"disables the host", [](RoutineTest&, SceneObject*, Host* h) { h->SetEnabled(false); }, 0},
      {"stops every routine of the host", [](RoutineTest&, SceneObject*, Host* h) { h->StopAllRoutines(); }, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto* o = SceneObject::Create("Victim");
    auto* h = o->AddComponent<Host>();
    // Some cases destroy o during the ticks, after which the raw pointer would dangle. The Ref
    // reads as null instead, so the clean-up at the end goes through it.
    engine::Ref<SceneObject> keep(o);
    bool frame_destroyed = false;
    bool resumed = false;
    auto r = [](RoutineTest* test, const HostDeath* c, SceneObject* obj, Host* hh, bool* gone, bool* after) -> Routine {
      FrameGuard guard{gone};
      int polls = 0;
      // The predicate keeps its own copy of polls, and mutable lets it count there. The first poll
      // comes inside StartRoutine and returns false; the second, in the first tick, ends the
      // routine.
      co_await WaitUntil([=]() mutable {
        if (++polls == 2) c->kill(*test, obj, hh);
        // Reads the captured counter after the kill, so the predicate has to be alive still. It
        // answers true, yet the body must not go on: the ending wins over a wait that is
        // satisfied.
        return polls >= 2;
      });
      *after = true;
    };
    RoutineHandle handle = h->StartRoutine(r(this, &tc, o, h, &frame_destroyed, &resumed));
    Tick(3);
    EXPECT_TRUE(frame_destroyed);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(handle.IsRunning());
    engine::DestroyImmediate(keep.Get());
  }
}

TEST_F(RoutineTest, StartingOnAnInactiveHostLogsAnError) {
  // A disabled host refuses the routine: an error is logged and the handle returned is not
  // running, but nothing is thrown.
  host->SetEnabled(false);
  auto r = []() -> Routine { co_await NextFrame(); };
  RoutineHandle h = host->StartRoutine(r());
  EXPECT_FALSE(h.IsRunning());
  ExpectLog(LogType::Error, "not active and enabled");
}

TEST_F(RoutineTest, AThrowingRoutineEndsWithALogLine) {
  int steps = 0;
  auto r = [](int& n) -> Routine {
    ++n;
    co_await NextFrame();
    // The exception must stop at the engine and not leave Tick, or the test would end here. It is
    // logged, and the routine counts as finished.
    throw std::runtime_error("routine broke");
    ++n;
  };
  RoutineHandle h = host->StartRoutine(r(steps));
  Tick(3);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(h.IsRunning());
  ExpectLog(LogType::Exception, "routine broke");
}

TEST_F(RoutineTest, ANestedExceptionReachesTheAwaitingRoutine) {
  std::string caught;
  auto child = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("child broke");
  };
  // This lambda captures child, and a capture lives in the lambda object, not in the coroutine's
  // frame. It works because parent is a local that outlives the ticks.
  auto parent = [child](std::string& out) -> Routine {
    try {
      co_await child();
    } catch (const std::exception& e) {
      out = e.what();
    }
    // A co_await is not allowed inside a catch block, so the wait comes after it. Reaching the
    // next line shows that the parent is still scheduled after the child failed.
    co_await NextFrame();
    out += " and went on";
  };
  host->StartRoutine(parent(caught));
  Tick(3);
  EXPECT_EQ(caught, "child broke and went on");
  // The parent caught the exception, so the engine has nothing to log.
  ExpectNoLog(LogType::Exception);
}

TEST_F(RoutineTest, AThrowingPredicateEndsTheRoutine) {
  int calls = 0;
  auto r = [](int& n) -> Routine {
    co_await WaitUntil([&n] {
      // The first call comes from StartRoutine and the second from the first tick. The count stays
      // at 2 through the other three ticks, so a predicate that threw is not asked again.
      if (++n == 2) throw std::runtime_error("predicate broke");
      return false;
    });
  };
  RoutineHandle h = host->StartRoutine(r(calls));
  Tick(4);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(h.IsRunning());
  ExpectLog(LogType::Exception, "predicate broke");
}

TEST_F(RoutineTest, RoutinesStartedDuringTheRoutinePassWaitForTheNextFrame) {
  Frames frames;
  auto inner = [](Frames& f) -> Routine {
    f.push_back(Time::frameCount());
    co_await NextFrame();
    f.push_back(Time::frameCount());
  };
  auto outer = [inner](Host* h, Frames& f) -> Routine {
    co_await NextFrame();
    // Runs during the routine pass of frame 1. The inner body runs to its first wait at once and
    // writes 1, but the same pass must not resume it, so its second entry is 2.
    h->StartRoutine(inner(f));
  };
  host->StartRoutine(outer(host, frames));
  Tick(3);
  EXPECT_EQ(frames, (Frames{1, 2}));
}

}  // namespace

namespace {

TEST_F(RoutineTest, AsyncOperationCompletionCallbacksRunOnce) {
  auto op = std::make_shared<ThreeSteps>();
  int early = 0, late = 0;
  // The callback is added before the operation runs, so it has to wait for the third step, by
  // which time the operation must already report itself done.
  op->AddCompleted([&early](AsyncOperation& o) {
    EXPECT_TRUE(o.IsDone());
    ++early;
  });
  AsyncOperation::Run(op);
  Tick(2);
  EXPECT_EQ(early, 0);
  EXPECT_NEAR(op->Progress(), 2.0f / 3.0f, 1e-6f);
  // The first of these ticks makes the third and last step; the other two show that neither the
  // steps nor the callback repeat.
  Tick(3);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(op->steps, 3);  // no steps once done
  EXPECT_EQ(op->Progress(), 1.0f);
  op->AddCompleted([&late](AsyncOperation&) { ++late; });  // already done: at once
  EXPECT_EQ(late, 1);
}

}  // namespace
