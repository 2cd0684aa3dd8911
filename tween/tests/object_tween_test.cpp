// The object tween core and its runner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "object_tween_support.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/time/time.h"
#include "tween/tween_startup.h"

namespace {

using namespace object_tween_test;

using TweenCoreTest = ObjectTweenFixture;

// The frame that uses up the delay adds its whole delta to the time, not just what is left over.
// With a delay of 0.5 and steps of 0.3, the first step leaves 0.2 of delay and time 0, and the
// second reaches time 0.3 rather than 0.1. The fifth step would reach 1.2, so the value is held at
// 1 and the tween completes and is destroyed.
TEST_F(TweenCoreTest, DelayCountsDownBeforeTimeAdvances) {
  auto tween = Recording(1.0f);
  int completed = 0;
  tween->Delay(0.5f).Go([&] { ++completed; });
  EXPECT_TRUE(values.empty()) << "a delayed tween keeps the current state";
  const float expected[] = {0.0f, 0.3f, 0.6f, 0.9f};
  for (float t : expected) {
    Step(0.3f);
    EXPECT_NEAR(tween->currentTime(), t, 1e-5f);
    EXPECT_EQ(completed, 0);
  }
  EXPECT_EQ(values.size(), 3u) << "the frame the delay runs out already moves";
  Step(0.3f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(tween->destroyed());
  EXPECT_EQ(Last(), 1.0f);
}

// Go applies the start state itself, before any frame has run, and a delay normally holds that
// back. IgnoreDelayForPrepare lifts this, so the second tween adds its own start value to the
// shared list while its delay is still whole.
TEST_F(TweenCoreTest, StartStateShownAtOnceWithoutDelay) {
  auto tween = Recording(1.0f);
  tween->Go();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 0.0f);

  auto delayed = Recording(1.0f);
  delayed->Delay(1.0f).IgnoreDelayForPrepare(true).Go();
  EXPECT_EQ(values.size(), 2u) << "a delayed tween shows its start when asked to";
}

TEST_F(TweenCoreTest, ModesMapTheNormalisedTime) {
  struct Case {
    TweenMode mode;
    float normalized;
    float value;
  };
  // The length is 2, so a mix-up of seconds and normalised time would show. Loop keeps the
  // fraction (2.25 gives 0.25), PingPong runs back on odd lengths (1.5 gives 0.5), and Clamp and
  // Once hold the value between 0 and 1. At exactly 2.0 both Loop and PingPong are at the start
  // again, while PingPong at 1.0 is at the end.
  const Case cases[] = {
      {TweenMode::Loop, 2.0f, 0.0f},     {TweenMode::Loop, 2.25f, 0.25f},    {TweenMode::PingPong, 1.5f, 0.5f},
      {TweenMode::PingPong, 1.0f, 1.0f}, {TweenMode::PingPong, 2.0f, 0.0f},  {TweenMode::Clamp, 3.0f, 1.0f},
      {TweenMode::Once, -1.0f, 0.0f},    {TweenMode::PingPong, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    auto tween = Recording(2.0f);
    // SetNormalizedTime applies the value straight away, without Go or a step.
    tween->Mode(c.mode).SetNormalizedTime(c.normalized);
    EXPECT_NEAR(Last(), c.value, 1e-6f) << static_cast<int>(c.mode) << " at " << c.normalized;
  }
}

TEST_F(TweenCoreTest, LoopReportsEachWholeLengthAndNeverCompletes) {
  auto tween = Recording(1.0f);
  std::vector<int> lengths;
  bool completed = false;
  // The callback gets the number of lengths finished so far, so it counts up instead of repeating
  // 1.
  tween->Mode(TweenMode::Loop).OnCompleteOnce([&](int k) { lengths.push_back(k); }).Go([&] { completed = true; });
  // 14 steps of 0.25 make 3.5 lengths, which crosses 1, 2 and 3. A quarter is exact in binary, so
  // the steps land on the whole lengths without rounding.
  for (int i = 0; i < 14; ++i) Step(0.25f);
  EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(completed);
  EXPECT_TRUE(tween->isRunning());
}

TEST_F(TweenCoreTest, ClampStaysOnItsEndValueAndKeepsRunning) {
  auto tween = Recording(0.5f);
  bool completed = false;
  tween->Mode(TweenMode::Clamp).Go([&] { completed = true; });
  // The four steps add up to 1.2, well past the length of 0.5. Clamp then keeps showing the end
  // value, but unlike Once it neither completes nor destroys the tween.
  for (int i = 0; i < 4; ++i) Step(0.3f);
  EXPECT_EQ(Last(), 1.0f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween->destroyed());
}

TEST_F(TweenCoreTest, EventsFireOnceInsideTheCrossedRange) {
  auto tween = Recording(1.0f);
  std::vector<std::string> fired;
  // Events are added out of time order on purpose: they fire by time, and those with the same time
  // fire in the order they were added, so "b" comes before "c". The one at 5.0 lies beyond the
  // length of 1 and is not reached.
  tween->AddEvent(0.5f, [&] { fired.push_back("b"); })
      .AddEvent(0.0f, [&] { fired.push_back("a"); })
      .AddEvent(0.5f, [&] { fired.push_back("c"); })
      .AddEvent(5.0f, [&] { fired.push_back("never"); })
      .Go();
  // The first step covers the range from 0 to 0.1 and includes its start, otherwise an event at
  // time 0 could not fire.
  Step(0.1f);
  EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
  // This step ends on 0.5, and the end of the range counts too. The later steps start from there
  // and must not fire the same events again.
  Step(0.4f);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
  for (int i = 0; i < 6; ++i) Step(0.2f);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TweenCoreTest, GoInverseFiresEveryEventAtStartAndNoneOnTheWayBack) {
  auto tween = Recording(2.0f);
  std::vector<float> fired;
  std::vector<int> lengths;
  int completed = 0;
  tween->AddEvent(0.5f, [&] { fired.push_back(0.5f); })
      .AddEvent(1.5f, [&] { fired.push_back(1.5f); })
      .OnCompleteOnce([&](int k) { lengths.push_back(k); })
      .OnCompleted([&] { ++completed; })
      .GoInverse();
  // GoInverse moves the time from 0 to the end in one jump. That jump crosses both events and one
  // whole length, so all three callbacks run before the first frame.
  EXPECT_EQ(fired, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(lengths, (std::vector<int>{1}));
  EXPECT_EQ(Last(), 1.0f) << "jumps to its end state";
  // Three steps of 0.5 bring the time from 2.0 down to 0.5, which is 0.25 of the length. The
  // fourth reaches 0, and for a tween running backwards that is where it completes.
  for (int i = 0; i < 3; ++i) Step(0.5f);
  EXPECT_EQ(completed, 0);
  EXPECT_NEAR(Last(), 0.25f, 1e-6f);
  Step(0.5f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Last(), 0.0f);
  EXPECT_EQ(fired.size(), 2u);
}

// A scale of 0 counts as running backwards: standing at its start, a Once
// tween has reached the end it runs to and completes on its first step;
// anywhere else it stands still.
TEST_F(TweenCoreTest, TimeScaleZeroCompletesAtItsStartAndStandsStillElsewhere) {
  auto tween = Recording(1.0f);
  int completed = 0;
  tween->TimeScale(0.0f).Go([&] { ++completed; });
  Step(0.3f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tween->currentTime(), 0.0f);
  EXPECT_EQ(Last(), 0.0f);
  EXPECT_TRUE(tween->destroyed());
  EXPECT_FALSE(tween->isRunning());

  auto halfway = Recording(1.0f);
  int halfwayCompleted = 0;
  halfway->Go([&] { ++halfwayCompleted; });
  Step(0.5f);
  // The scale changes in the middle of the run, so the time is neither at the start nor at the
  // end. Five more frames must leave it at exactly 0.5, still running.
  halfway->TimeScale(0.0f);
  for (int i = 0; i < 5; ++i) Step(0.3f);
  EXPECT_EQ(halfway->currentTime(), 0.5f);
  EXPECT_EQ(halfwayCompleted, 0);
  EXPECT_TRUE(halfway->isRunning());
  // A later scale above 0 picks up from the kept time: 0.5 + 0.3 * 2 = 1.1, which passes the
  // length of 1 and completes.
  halfway->TimeScale(2.0f);
  Step(0.3f);
  EXPECT_EQ(halfwayCompleted, 1);
}

TEST_F(TweenCoreTest, TimeScalesOfTheEngineAndTheTween) {
  auto scaled = Recording(10.0f);
  scaled->TimeScale(2.0f).Go();
  auto unscaled = Recording(10.0f);
  unscaled->IgnoreSystemTimeScale(true).Go();
  // The two scales multiply: 1.0 * 0.5 * 2 = 1.0 for the first tween. The second ignores the
  // engine's 0.5 and gets the full 1.0, so both end at the same time by different ways.
  engine::Time::SetTimeScale(0.5f);
  Step(1.0f);
  EXPECT_NEAR(scaled->currentTime(), 1.0f, 1e-6f);
  EXPECT_NEAR(unscaled->currentTime(), 1.0f, 1e-6f);
  engine::Time::SetTimeScale(1.0f);
}

// The runners read the deltas once per frame: a time scale set between frames
// counts from the next one, and a second engine's frames are its own.
TEST_F(TweenCoreTest, RunnersReadEachFramesDeltasOfTheCurrentEngine) {
  auto tween = Recording(100.0f);
  tween->Go();
  Step(1.0f);
  engine::Time::SetTimeScale(0.5f);
  Step(2.0f);
  // The first frame adds 1.0 at scale 1 and the second 2.0 * 0.5 = 1.0.
  EXPECT_NEAR(tween->currentTime(), 2.0f, 1e-6f);
  engine::Time::SetTimeScale(1.0f);
  {
    // The block ends the second engine's life before the first one is stepped again. Within it the
    // frames add 0.25 * 1 and then 0.5 * 2, which makes 1.25.
    engine::Engine second{engine::EngineConfig()};
    second.Start();
    auto other = Tween::Make(SceneObject::Create("Other"));
    TweenExt::ValueTo(*other, 0.0f, 1.0f);
    other->Duration(100.0f).Go();
    second.Tick(0.25f);
    engine::Time::SetTimeScale(2.0f);
    second.Tick(0.5f);
    EXPECT_NEAR(other->currentTime(), 1.25f, 1e-6f);
    other->Destroy();
  }
  Step(0.5f);
  // The scale of 2 was set while the second engine was current, so the first still runs at 1: 2.0
  // + 0.5 = 2.5.
  EXPECT_NEAR(tween->currentTime(), 2.5f, 1e-6f);
}

TEST_F(TweenCoreTest, LengthZeroShowsItsEndAndCompletesOnItsFirstStep) {
  // A negative length is taken as 0.
  auto tween = Recording(-3.0f);
  EXPECT_EQ(tween->duration(), 0.0f);
  std::vector<float> updates;
  std::vector<int> lengths;
  int completed = 0;
  tween->OnUpdate([&](float n) { updates.push_back(n); })
      .OnCompleteOnce([&](int k) { lengths.push_back(k); })
      .Go([&] { ++completed; });
  EXPECT_EQ(Last(), 0.0f) << "started: the start state";
  // With length 0 there is nothing to divide by, so the normalised time is given as 1 and not as 0
  // / 0. The loop at the end checks that no NaN reached the value callback.
  EXPECT_EQ(tween->normalizedTime(), 1.0f);
  Step(0.1f);
  EXPECT_EQ(Last(), 1.0f);
  EXPECT_EQ(updates, (std::vector<float>{1.0f}));
  EXPECT_EQ(lengths, (std::vector<int>{1}));
  EXPECT_EQ(completed, 1);
  for (float v : values) EXPECT_FALSE(std::isnan(v));
}

TEST_F(TweenCoreTest, DestroyRunsOnceAndCanShowTheEnd) {
  auto tween = Recording(1.0f);
  int destroyed = 0, completed = 0;
  tween->LocateToEndWhenDestroyed(true).OnTweenDestroy([&] { ++destroyed; }).Go([&] { ++completed; });
  Step(0.5f);
  EXPECT_NEAR(Last(), 0.5f, 1e-6f);
  // The second call must do nothing. The first one jumps to the end state, completes the tween,
  // runs the destroy callback and takes the tween out of its runner.
  tween->Destroy();
  tween->Destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Last(), 1.0f);
  EXPECT_EQ(completed, 1) << "the jump to the end completes it";
  EXPECT_EQ(object->GetComponent<TweenRunner>()->tweenCount(), 0);
  // Destroyed is final: Go sets it running but nothing steps it again.
  const size_t seen = values.size();
  tween->Go();
  Step(0.1f);
  EXPECT_EQ(values.size(), seen) << "its actions are gone";
}

TEST_F(TweenCoreTest, LocateToEndOfACompletedTweenDoesNotCompleteAgain) {
  auto tween = Recording(0.5f);
  int completed = 0, destroyed = 0;
  tween->LocateToEndWhenDestroyed(true).OnTweenDestroy([&] { ++destroyed; }).Go([&] { ++completed; });
  // Completing destroys the tween, and destroying it asks for a jump to the end. The tween has
  // already completed by then, so the jump must not report it a second time.
  Step(0.6f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Last(), 1.0f);
}

TEST_F(TweenCoreTest, DisablingDestroysOrReturnsToTheStart) {
  auto removed = Recording(1.0f);
  SceneObject* first = object;
  int disabled = 0;
  removed->RemoveSelfWhenDisabled(true).OnTweenDisable([&] { ++disabled; }).Go();
  Step(0.5f);
  // Deactivating the object acts on the tween at once; no step is needed before the checks.
  first->SetActive(false);
  EXPECT_EQ(disabled, 1);
  EXPECT_TRUE(removed->destroyed());

  auto back = Recording(1.0f);
  back->LocateToStartWhenDisable(true).Go();
  Step(0.5f);
  // This tween stays alive but its time goes back to 0. That is why a step of 0.25 after
  // reactivation shows 0.25 and not 0.75.
  object->SetActive(false);
  EXPECT_EQ(Last(), 0.0f);
  EXPECT_FALSE(back->destroyed());
  Step(0.25f);
  EXPECT_EQ(Last(), 0.0f) << "not stepped while inactive";
  object->SetActive(true);
  Step(0.25f);
  EXPECT_NEAR(Last(), 0.25f, 1e-6f) << "continues from time 0";
}

TEST_F(TweenCoreTest, ObjectDestructionDestroysItsTweens) {
  auto tween = Recording(1.0f);
  int destroyed = 0;
  tween->OnTweenDestroy([&] { ++destroyed; }).Go();
  Step(0.1f);
  engine::Destroy(object);
  // The result is read after one more frame, so the test does not depend on whether the object
  // dies at once or at the end of the frame.
  Step(0.1f);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(tween->destroyed());
}

TEST_F(TweenCoreTest, LookupsOnObjectsWithAndWithoutARunner) {
  auto* bare = SceneObject::Create("Bare");
  // Removing and looking up must cope with an object that has no runner, and must not add one just
  // to answer.
  Tween::RemoveAllAnimations(bare);
  EXPECT_TRUE(Tween::GetAnimtions(bare).empty());
  EXPECT_EQ(Tween::GetAnimation(bare), nullptr);
  EXPECT_EQ(bare->GetComponent<TweenRunner>(), nullptr);

  auto a = Recording(1.0f);
  a->Go();
  auto b = Tween::Make(object);
  b->Go();
  EXPECT_EQ(Tween::GetAnimation(object), a);
  EXPECT_EQ(Tween::GetAnimtions(object).size(), 2u);
  // Passing true destroys the tweens already on the object first. The new one is not in the list
  // afterwards because Make alone does not enter a tween in the runner; Go does.
  auto c = Tween::Make(object, true);
  EXPECT_TRUE(a->destroyed());
  EXPECT_TRUE(b->destroyed());
  EXPECT_FALSE(c->destroyed());
  EXPECT_TRUE(Tween::GetAnimtions(object).empty());
}

TEST_F(TweenCoreTest, PauseAndResumeKeepTheTime) {
  auto tween = Recording(1.0f);
  tween->Go();
  Step(0.25f);
  tween->Pause();
  Step(0.25f);
  EXPECT_NEAR(tween->currentTime(), 0.25f, 1e-6f);
  tween->Resume();
  Step(0.25f);
  EXPECT_NEAR(tween->currentTime(), 0.5f, 1e-6f);
  // A paused tween keeps its place in the runner and is passed over, so Resume has nothing to add
  // and cannot enter it twice.
  EXPECT_EQ(object->GetComponent<TweenRunner>()->tweenCount(), 1);
}

TEST_F(TweenCoreTest, OneActionPerKind) {
  auto tween = Recording(1.0f);
  // The first request creates the action and later ones return the same object. Recording already
  // put a ValueTo on the tween, so the count is 2, and configuring ValueTo again reuses that
  // action.
  EXPECT_EQ(&tween->GetAction<MoveTo>(), &tween->GetAction<MoveTo>());
  EXPECT_EQ(tween->actionCount(), 2);
  TweenExt::ValueTo(*tween, 5.0f, 6.0f);
  EXPECT_EQ(tween->actionCount(), 2);
}

TEST_F(TweenCoreTest, ActionsByRegisteredType) {
  // Find can only return types that are registered, so this must come before the lookups. The
  // results of the later ones are dereferenced without a check.
  VK::TweenAsync::RegisterTweenTypes();
  auto tween = Recording(1.0f);
  const engine::TypeInfo* moveTo = engine::TypeRegistry::Find("UAnimation.MoveTo");
  ASSERT_NE(moveTo, nullptr);
  auto made = tween->GetAction(*moveTo);
  EXPECT_EQ(made.get(), &tween->GetAction<MoveTo>());
  EXPECT_EQ(tween->GetAction(*engine::TypeRegistry::Find("UAnimation.ValueTo")).get(), &tween->GetAction<ValueTo>());
  // An interface, a class that is no action and a plain value type are all refused, and the
  // refusal adds nothing to the tween: the count stays at 2.
  for (const char* bad : {"UAnimation.IAction", "UAnimation.Tween", "TarnEngine.Vector3"}) {
    EXPECT_THROW(tween->GetAction(*engine::TypeRegistry::Find(bad)), engine::ArgumentError) << bad;
  }
  EXPECT_EQ(tween->actionCount(), 2);
}

TEST_F(TweenCoreTest, SetMatrixWorldWithoutParentLeavesItOff) {
  auto tween = Recording(1.0f);
  tween->SetMatrixWorld();
  EXPECT_FALSE(tween->enableMatrix());
  // SetMatrixLocal drops the matrix given just before, leaving the identity and the matrix
  // switched off.
  tween->SetMatrix(engine::Matrix4x4::Scale({2, 2, 2})).SetMatrixLocal();
  EXPECT_FALSE(tween->enableMatrix());
  EXPECT_TRUE(tween->matrix().IsIdentity());
}

TEST_F(TweenCoreTest, RunnerStepsNewestFirstSoTheOldestWins) {
  auto* o = SceneObject::Create("Shared");
  auto older = Tween::Make(o);
  // Start and target are equal, so the position tells only which tween wrote last. The newer one
  // writes 2 first, then the older overwrites it with 1.
  TweenExt::MoveTo(*older, Vector3(1, 0, 0), Vector3(1, 0, 0));
  older->Go();
  auto newer = Tween::Make(o);
  TweenExt::MoveTo(*newer, Vector3(2, 0, 0), Vector3(2, 0, 0));
  newer->Go();
  Step(0.1f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(1, 0, 0));
}

TEST_F(TweenCoreTest, AFailingTweenIsLoggedAndTheOthersStillStep) {
  auto good = Recording(10.0f);
  SceneObject* o = object;
  good->Go();
  // The runner goes from the newest to the oldest, so this tween fails between the two others.
  // That good still advances shows that the pass carries on after the exception.
  auto bad = Tween::Make(o);
  bad->GetAction<PathTo>();  // no path function
  // A delay of -1 leaves nothing to count down, so the failure is logged in all three frames, the
  // first included.
  bad->Delay(-1.0f).Go();
  auto later = Tween::Make(o);
  int laterSteps = 0;
  later->Duration(10.0f).OnUpdate([&](float) { ++laterSteps; }).Go();
  for (int i = 0; i < 3; ++i) Step(0.5f);
  EXPECT_EQ(CountLogs(engine::LogType::Exception, "PathTo needs a path function on \"Tweened\""), 3);
  ExpectLog(engine::LogType::Exception, "PathTo");
  EXPECT_EQ(laterSteps, 3);
  EXPECT_NEAR(good->currentTime(), 1.5f, 1e-5f) << "stepped once a frame";
}

TEST_F(TweenCoreTest, CallbacksMayDestroyOrReconfigureTheirOwnTween) {
  auto tween = Recording(1.0f);
  // The callback holds a plain pointer because a captured shared_ptr would make the tween own
  // itself through its action, and it would never be freed.
  Tween* raw = tween.get();
  int calls = 0;
  TweenExt::ValueTo(*raw, 0.0f, 1.0f, [&calls, raw](float v) {
    ++calls;
    if (v > 0.2f) {
      // This replaces the very callback that is running, and the next line still reads raw from
      // it. The callback and the tween both have to outlive their removal until the call returns.
      // The replacement never runs, because the tween is destroyed before another step.
      TweenExt::ValueTo(*raw, 0.0f, 1.0f, [&calls](float) { ++calls; });
      raw->Destroy();
    }
  });
  tween->Go();
  tween.reset();  // the runner is now the only owner
  for (int i = 0; i < 4; ++i) Step(0.25f);
  EXPECT_EQ(calls, 2) << "the start state, then the step that destroys it";
  EXPECT_EQ(object->GetComponent<TweenRunner>()->tweenCount(), 0);
}

TEST_F(TweenCoreTest, SecondPrepareDoesNotConvertAgain) {
  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalScale({2, 2, 2});
  auto* child = SceneObject::Create("Child", parent);
  auto tween = Tween::Make(child);
  TweenExt::MoveTo(*tween, Vector3(0, 0, 0), Vector3(10, 0, 0));
  // The parent's scale of 2 turns the world target of 10 into a local 5. If the second Prepare
  // converted again, the result would be 2.5.
  tween->SetMatrixWorld().Prepare().Prepare().SetNormalizedTime(1.0f);
  EXPECT_EQ(child->GetTransform()->LocalPosition(), Vector3(5, 0, 0));
  EXPECT_EQ(child->GetTransform()->Position(), Vector3(10, 0, 0));
}

}  // namespace

namespace object_tween_test {
namespace {

class RunnerRemovalTest : public ObjectTweenFixture {};

// Many tweens on one object, ending in one pass or removed in any order:
// the runner keeps the order of the rest and steps each tween once.
TEST_F(RunnerRemovalTest, ManyEndInOnePassAndTheRestKeepTheirOrder) {
  object = SceneObject::Create("Crowded");
  std::vector<int> order;
  std::vector<std::shared_ptr<Tween>> tweens;
  for (int i = 0; i < 1000; ++i) {
    auto t = Tween::Make(object);
    TweenExt::ValueTo(*t, 0.0f, 1.0f, [&order, i](float) { order.push_back(i); });
    // Every third tween lasts; the rest end in the first pass.
    t->Duration(i % 3 == 0 ? 10.0f : 0.01f).Go();
    tweens.push_back(t);
  }
  auto* runner = object->GetComponent<TweenRunner>();
  // Go without a delay has already called each callback once with the start value, so those
  // entries are dropped before the pass is measured.
  order.clear();
  Step(0.1f);
  // The indices 0, 3, ... 999 last, which is 334 tweens. Every one of the 1000 is still stepped in
  // this pass, even as the list shrinks around it.
  EXPECT_EQ(runner->tweenCount(), 334);
  ASSERT_EQ(order.size(), 1000u);
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], 999 - static_cast<int>(k));  // last added first
  const auto left = runner->tweens();
  ASSERT_EQ(left.size(), 334u);
  for (size_t k = 0; k < left.size(); ++k) EXPECT_EQ(left[k], tweens[3 * k]);
  EXPECT_EQ(runner->first(), tweens[0]);

  // Removed outside a pass, from the front, the back and the middle.
  tweens[0]->Destroy();
  tweens[999]->Destroy();
  tweens[450]->Destroy();
  EXPECT_EQ(runner->tweenCount(), 331);
  EXPECT_EQ(runner->first(), tweens[3]);
  // This loop meets 450 again, which is already destroyed; the second Destroy must not take
  // another entry out.
  for (int i = 3; i < 999; i += 3) tweens[static_cast<size_t>(i)]->Destroy();
  EXPECT_EQ(runner->tweenCount(), 0);
  EXPECT_EQ(runner->first(), nullptr);
  order.clear();
  Step(0.1f);
  EXPECT_TRUE(order.empty());

  // A tween a pass removes from inside another tween's step is not stepped later in that pass.
  auto a = Tween::Make(object), b = Tween::Make(object);
  int bSteps = 0;
  TweenExt::ValueTo(*a, 0.0f, 1.0f);
  TweenExt::ValueTo(*b, 0.0f, 1.0f, [&](float) { a->Destroy(); });
  int aSteps = 0;
  a->OnUpdate([&](float) { ++aSteps; }).Duration(10.0f).Go();
  b->OnUpdate([&](float) { ++bSteps; }).Duration(10.0f).Go();
  aSteps = bSteps = 0;
  Step(0.1f);  // b (added last) steps first and destroys a
  EXPECT_EQ(bSteps, 1);
  EXPECT_EQ(aSteps, 0);
  EXPECT_EQ(runner->tweenCount(), 1);
  EXPECT_EQ(runner->first(), b);
}

TEST_F(RunnerRemovalTest, ATweenAddedTwiceByHandLeavesByItsFirstEntry) {
  object = SceneObject::Create("Twice");
  auto a = Tween::Make(object), b = Tween::Make(object);
  a->Go();
  b->Go();
  auto* runner = object->GetComponent<TweenRunner>();
  // Add does not look for duplicates, while Remove searches by address and takes out one entry per
  // call.
  runner->Add(a);  // a, b, a
  EXPECT_EQ(runner->tweenCount(), 3);
  runner->Remove(a.get());  // b, a
  ASSERT_EQ(runner->tweenCount(), 2);
  EXPECT_EQ(runner->tweens(), (std::vector<std::shared_ptr<Tween>>{b, a}));
  runner->Remove(a.get());
  EXPECT_EQ(runner->tweens(), (std::vector<std::shared_ptr<Tween>>{b}));
  runner->Remove(a.get());  // not there: nothing happens
  EXPECT_EQ(runner->tweenCount(), 1);
  runner->Clear();
  EXPECT_EQ(runner->tweenCount(), 0);
  // Clear leaves the runner usable: a tween can be added to it again.
  runner->Add(a);
  EXPECT_EQ(runner->first(), a);
}

}  // namespace
}  // namespace object_tween_test
