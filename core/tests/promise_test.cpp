/*
 * Exercises promises on a ticking engine, from single handlers to combinators, progress, cycles
 * and the lifetime of long chains. A resolver settles its promise at once, but handlers normally
 * wait in a queue that the next Tick drains, so tests check state before and after a Tick to tell
 * the two apart. Handlers that become ready during a drain run in the same one. A rejection
 * without a handler is logged at the drain, so tests that reject on purpose usually attach a Catch
 * before ticking. Several tests drop owners in a set order to check that links between promises
 * neither leak nor dangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/promise/promise.h"
#include "core/promise/promise_comp.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"

namespace {

using engine::LogType;
using engine::Value;
using Tarn::Task::Promise;
using Tarn::Task::PromiseComp;
using Tarn::Task::ValueArray;

class PromiseTest : public engine::testing::EngineFixture {
 protected:
  // A pending promise and the resolver that settles it.
  Promise::Ptr Pending(Promise::PromiseResolver& out) {
    // Create runs the executor before it returns, so the caller's resolver is filled when Pending
    // returns and the captured reference is not needed later. The resolver also owns the promise:
    // keeping it keeps the promise alive.
    return Promise::Create([&out](Promise::PromiseResolver r) { out = r; });
  }
  // Works only on a promise whose result holds a ValueArray, such as a resolved All.
  static std::vector<Value> Values(const Promise::Ptr& p) { return p->result().AsHost<ValueArray>()->values; }
};

TEST_F(PromiseTest, HandlersRunAtTheNextDrainNotInsideThen) {
  auto p = Promise::Resolve(1);
  std::vector<std::string> calls;
  auto child = p->Then([&](Value v) {
    calls.push_back("then " + v.ToString());
    return Value(2);
  });
  EXPECT_TRUE(calls.empty());
  // The parent was settled from the start, yet the child stays pending until its handler has run
  // in the drain.
  EXPECT_EQ(child->state(), Promise::State::Pending);
  Tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"then 1"}));
  EXPECT_EQ(child->state(), Promise::State::Resolved);
  EXPECT_EQ(child->result(), Value(2));
}

TEST_F(PromiseTest, OneDrainRunsLevelAfterLevelInSettlementOrder) {
  std::vector<std::string> calls;
  auto record = [&calls](const char* name) {
    return [&calls, name](Value v) {
      calls.push_back(name);
      return v;
    };
  };
  Promise::PromiseResolver rs, rr;
  auto s = Pending(rs);
  auto r = Pending(rr);
  r->Then(record("a"))->Then(record("a2"));
  r->Then(record("b"))->Then(record("b2"));
  s->Then(record("s"));
  rs.Resolve(1);  // settles first, so its handlers come first
  rr.Resolve(2);
  Tick();
  // The drain goes by level: the handlers of both roots come first, and only when "a" and "b" have
  // settled their children do "a2" and "b2" join the end of the queue.
  EXPECT_EQ(calls, (std::vector<std::string>{"s", "a", "b", "a2", "b2"}));
}

TEST_F(PromiseTest, SyncModeRunsInsideThenOnSettledPromise) {
  struct Case {
    const char* name;
    Promise::Ptr parent;
    Promise::State child_state;
    Value child_result;
  };
  const Case cases[] = {
      {"resolved", Promise::Resolve(1), Promise::State::Resolved, Value(11)},
      {"rejected", Promise::Reject("bad"), Promise::State::Resolved, Value("recovered bad")},
      {"returns settled promise", Promise::Resolve(5), Promise::State::Resolved, Value(11)},
  };
  for (const auto& c : cases) {
    bool ran = false;
    // The last argument, true, asks for the handler to run inside Then. The case name is copied
    // into a std::string so that the comparison in the handler compares text and not pointers.
    auto child = c.parent->Then(
        [&, name = std::string(c.name)](Value v) {
          ran = true;
          if (name == "returns settled promise") return Value(Promise::Resolve(11));
          return Value(v.As<int32_t>() + 10);
        },
        [&](Value e) {
          ran = true;
          return Value("recovered " + e.ToString());
        },
        0, true);
    EXPECT_TRUE(ran) << c.name;
    EXPECT_EQ(child->state(), c.child_state) << c.name;
    EXPECT_EQ(child->result(), c.child_result) << c.name;
  }
  Tick();
}

TEST_F(PromiseTest, SettlingTwiceWarnsAndKeepsFirstOutcome) {
  Promise::PromiseResolver r;
  auto p = Pending(r);
  r.Resolve(1);
  r.Resolve(2);
  r.Reject("late");
  // Read before any Tick: the outcome is fixed at the first Resolve, and only the handlers wait
  // for the drain.
  EXPECT_EQ(p->result(), Value(1));
  ExpectLog(LogType::Warning, "Only pending promise can be resolved.");
  ExpectLog(LogType::Warning, "Only pending promise can be rejected");
  Tick();
}

// A default-made resolver has no promise behind it, so each of its calls must fail with an
// exception that can be caught.
TEST_F(PromiseTest, EmptyResolverThrowsInsteadOfCrashing) {
  Promise::PromiseResolver empty;
  EXPECT_THROW(empty.Resolve(1), engine::NullReferenceError);
  EXPECT_THROW(empty.Reject("x"), engine::NullReferenceError);
  EXPECT_THROW(empty.UpdateProgress(5), engine::NullReferenceError);
}

TEST_F(PromiseTest, RejectionPassesDownToFirstCatchWhichRecovers) {
  int skipped = 0;
  auto last = Promise::Reject("boom")
                  ->Then([&](Value v) {
                    ++skipped;
                    return v;
                  })
                  ->Then([&](Value v) {
                    ++skipped;
                    return v;
                  })
                  ->Catch([](Value e) { return Value("caught " + e.ToString()); });
  Tick();
  // Neither Then has an error handler, so both are passed over. The Catch returns a plain value,
  // which turns the chain back to resolved, and nothing counts as uncaught.
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(last->state(), Promise::State::Resolved);
  EXPECT_EQ(last->result(), Value("caught boom"));
  ExpectNoLog(LogType::Error, "Missing Catch");
}

TEST_F(PromiseTest, UncaughtRejectionLogsMissingCatch) {
  Promise::Reject("x");
  Tick();
  ExpectLog(LogType::Error, "Missing Catch for error:x");
}

TEST_F(PromiseTest, HandlerExceptionRejectsChildWithTheError) {
  auto child = Promise::Resolve(1)->Then([](Value) -> Value { throw engine::InvalidOperationError("Some Exception"); });
  Value reason;
  child->Catch([&](Value e) {
    reason = e;
    return Value();
  });
  Tick();
  EXPECT_EQ(child->state(), Promise::State::Rejected);
  EXPECT_EQ(reason.ToString(), "System.InvalidOperationException: Some Exception");
  // An exception from a handler travels only as the child's rejection. It is not logged as well,
  // unlike one thrown by an executor or by a queued action.
  ExpectNoLog(LogType::Exception);
}

TEST_F(PromiseTest, ExecutorExceptionIsLoggedAndRejects) {
  auto p = Promise::Create([](Promise::PromiseResolver) { throw engine::InvalidOperationError("executor failed"); });
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  ExpectLog(LogType::Exception, "executor failed");
  // Attached before the drain, so the rejection already has a handler when the queue reaches it.
  p->Catch([](Value e) { return e; });
  Tick();
}

TEST_F(PromiseTest, ProgressListenerMayDropTheLastOwner) {
  auto resolver = std::make_unique<Promise::PromiseResolver>();
  Promise::Ptr p = Pending(*resolver);
  std::vector<int32_t> seen;
  p->OnProgress([&](int32_t v) {
    seen.push_back(v);
    p.reset();
    resolver.reset();  // the last owner: the promise lives on until the update ends
  });
  p->OnProgress([&](int32_t v) { seen.push_back(v); });
  // The first listener destroys the resolver this call was made on, so the update must hold the
  // promise itself until the second listener has had its 40.
  resolver->UpdateProgress(40);
  EXPECT_EQ(seen, (std::vector<int32_t>{40, 40}));
  EXPECT_EQ(resolver, nullptr);
}

TEST_F(PromiseTest, ProgressWeightOfReturnedPromise) {
  struct Case {
    int weight;
    int at_parent_resolve;
    int at_returned_50;
  };
  // The parent counts 100 parts and the returned promise counts weight parts. With 300, the
  // resolved parent gives 100 * 100 / 400 = 25, and the returned promise at 50 adds 50 * 300 / 400
  // = 37.5, which makes 62 after the fraction is dropped. With weight 0 the parent alone fills the
  // bar.
  const Case cases[] = {{100, 50, 75}, {300, 25, 62}, {0, 100, 100}};
  for (const auto& c : cases) {
    Promise::PromiseResolver parent_r, returned_r;
    auto parent = Pending(parent_r);
    auto returned = Pending(returned_r);
    auto child = parent->Then([&](Value) { return Value(returned); }, c.weight);
    std::vector<int> seen;
    child->OnProgress([&](int p) { seen.push_back(p); });
    parent_r.Resolve(Value());
    EXPECT_EQ(child->progress(), c.at_parent_resolve) << c.weight;
    Tick();
    returned_r.UpdateProgress(50);
    EXPECT_EQ(child->progress(), c.at_returned_50) << c.weight;
    returned_r.Resolve("done");
    Tick();
    EXPECT_EQ(child->progress(), 100);
    EXPECT_EQ(child->result(), Value("done"));
  }
}

TEST_F(PromiseTest, MergeProgressIsDefinedForAnyWeight) {
  // These weights hit the edges of the merge: -100 brings the total of 100 + weight to zero, -200
  // makes it negative, and two billion times a progress of 90 goes past the int32 range. The child
  // must still resolve in each case.
  for (int weight : {-100, -200, 2000000000, -2000000000}) {
    Promise::PromiseResolver parent_r, returned_r;
    auto parent = Pending(parent_r);
    auto returned = Pending(returned_r);
    auto child = parent->Then([&](Value) { return Value(returned); }, weight);
    parent_r.UpdateProgress(40);
    parent_r.Resolve(Value());
    Tick();
    returned_r.UpdateProgress(90);
    EXPECT_GE(child->progress(), std::numeric_limits<int32_t>::min()) << weight;
    returned_r.Resolve(Value());
    Tick();
    EXPECT_EQ(child->state(), Promise::State::Resolved);
  }
}

TEST_F(PromiseTest, AllKeepsTaskOrderWhateverTheCompletionOrder) {
  Promise::PromiseResolver r[3];
  std::vector<Promise::PromiseTask> tasks;
  for (int i = 0; i < 3; ++i) {
    tasks.push_back([this, &r, i] { return Pending(r[i]); });
  }
  // All starts each task before it returns. The resolvers can be used right away only because of
  // that, since a task fills its resolver when it runs.
  auto all = Promise::All(tasks);
  r[2].Resolve(3);
  Tick();
  r[0].Resolve(1);
  Tick();
  EXPECT_EQ(all->state(), Promise::State::Pending);
  r[1].Resolve(2);
  Tick();
  ASSERT_EQ(all->state(), Promise::State::Resolved);
  // Settled in the order 3, 1, 2, but each value sits at the place of its task.
  EXPECT_EQ(Values(all), (std::vector<Value>{1, 2, 3}));

  // With no tasks there is nothing to wait for, so the result is an empty list at once, without a
  // Tick.
  auto empty = Promise::All({});
  EXPECT_EQ(empty->state(), Promise::State::Resolved);
  EXPECT_TRUE(Values(empty).empty());
}

TEST_F(PromiseTest, AllRejectsAtFirstRejectionAndLaterOnesOnlyWarn) {
  // Both tasks have started by the time the first rejection arrives, so the second one tries to
  // reject a promise that is already settled. That attempt gives the warning and leaves the reason
  // alone.
  auto all = Promise::All({[] { return Promise::Reject("first"); }, [] { return Promise::Reject("second"); }});
  Value reason;
  all->Catch([&](Value e) {
    reason = e;
    return Value();
  });
  Tick();
  EXPECT_EQ(reason, Value("first"));
  ExpectLog(LogType::Warning, "Only pending promise can be rejected");
}

TEST_F(PromiseTest, RaceTakesFirstSettlementQuietly) {
  Promise::PromiseResolver slow;
  auto race = Promise::Race({[this, &slow] { return Pending(slow); }, [] { return Promise::Resolve("fast"); }});
  Tick();
  ASSERT_EQ(race->state(), Promise::State::Resolved);
  EXPECT_EQ(race->result(), Value("fast"));
  // The loser settles after the race is over. Unlike with All, this leaves no warning, and its
  // rejection does not count as uncaught.
  slow.Reject("late");
  Tick();
  EXPECT_EQ(race->result(), Value("fast"));
  ExpectNoLog(LogType::Error);
  ExpectNoLog(LogType::Warning);

  // A race without tasks has nobody to settle it and stays pending, where an empty All resolves.
  auto never = Promise::Race({});
  Tick();
  EXPECT_EQ(never->state(), Promise::State::Pending);
}

TEST_F(PromiseTest, SequenceWeightsAndCounts) {
  // The vector type is spelled out to choose the overload for a task list, as Sequence also
  // accepts a provider function.
  EXPECT_EQ(Promise::Sequence(std::vector<Promise::PromiseTask>{})->state(), Promise::State::Resolved);

  Promise::PromiseResolver r1, r2;
  std::vector<Promise::PromiseTask> tasks{[this, &r1] { return Pending(r1); }, [this, &r2] { return Pending(r2); }};
  // Weights 1 and 3 give the first task a quarter of the bar: 50 * 1 / 4 = 12.5 shows as 12, and
  // its end as 25. The second at 50 adds 37.5, so 62.5 shows as 62.
  auto seq = Promise::Sequence(tasks, std::vector<float>{1, 3});
  r1.UpdateProgress(50);
  EXPECT_EQ(seq->progress(), 12);
  r1.Resolve("a");
  EXPECT_EQ(seq->progress(), 25);
  // The second task starts only in this drain, and that is what fills r2. Without the Tick, the
  // next line would use an empty resolver and throw.
  Tick();
  r2.UpdateProgress(50);
  EXPECT_EQ(seq->progress(), 62);
  r2.Resolve("b");
  Tick();
  EXPECT_EQ(seq->state(), Promise::State::Resolved);
  EXPECT_EQ(seq->result(), Value("b"));
  EXPECT_EQ(seq->progress(), 100);

  auto mismatch = Promise::Sequence(tasks, std::vector<float>{1, 2, 3});
  EXPECT_EQ(mismatch->state(), Promise::State::Rejected);
  EXPECT_EQ(mismatch->result(), Value("Task Count must be equal with weights count, 2,3"));
  mismatch->Catch([](Value e) { return e; });

  // The weights add up to zero, so the shares cannot come from a plain division by the total. The
  // sequence must still resolve.
  auto zero = Promise::Sequence({[] { return Promise::Resolve(1); }}, std::vector<float>{0});
  Tick();
  EXPECT_EQ(zero->state(), Promise::State::Resolved);
}

TEST_F(PromiseTest, SequenceRunsTasksOneAfterAnotherAndStopsAtRejection) {
  std::vector<int> started;
  auto seq = Promise::Sequence({[&] {
                                  started.push_back(1);
                                  return Promise::Reject("stop");
                                },
                                [&] {
                                  started.push_back(2);
                                  return Promise::Resolve(2);
                                }});
  Value reason;
  seq->Catch([&](Value e) {
    reason = e;
    return Value();
  });
  Tick(3);
  // Extra frames have passed, so the second task was not merely late: a rejection keeps it from
  // being started at all.
  EXPECT_EQ(started, (std::vector<int>{1}));
  EXPECT_EQ(reason, Value("stop"));
}

TEST_F(PromiseTest, SequenceRejectsWhenALaterTaskThrowsAtStart) {
  // The second task runs from a drain and not from the Sequence call, so its exception has no
  // caller to reach. It must end up both in the log and as the rejection of the sequence.
  auto seq = Promise::Sequence({[] { return Promise::Resolve(1); },
                                []() -> Promise::Ptr { throw engine::InvalidOperationError("second task failed"); }});
  Value reason;
  seq->Catch([&](Value e) {
    reason = e;
    return Value();
  });
  Tick(3);
  EXPECT_EQ(seq->state(), Promise::State::Rejected);
  EXPECT_EQ(reason.ToString(), "System.InvalidOperationException: second task failed");
  ExpectLog(LogType::Exception, "second task failed");
  ExpectNoLog(LogType::Error, "Missing Catch");
}

TEST_F(PromiseTest, SequenceOfProviderFeedsPreviousValue) {
  std::vector<Value> seen;
  auto seq = Promise::Sequence([&](Value previous) -> Promise::Ptr {
    seen.push_back(previous);
    // A null promise ends the sequence. The provider sees an empty value, then 1, then 2, and
    // stops at the third call, so the result is the last value fed in, 2.
    if (seen.size() == 3) return nullptr;
    return Promise::Resolve(static_cast<int32_t>(seen.size()));
  });
  Tick(3);
  EXPECT_EQ(seen, (std::vector<Value>{Value(), 1, 2}));
  EXPECT_EQ(seq->result(), Value(2));
}

TEST_F(PromiseTest, WaitSecondsFollowsScaledTime) {
  // With a time scale of 0, three seconds of frames add nothing to the wait, so both state and
  // progress must stand still.
  engine::Time::SetTimeScale(0);
  auto wait = Promise::WaitSeconds(2);
  TickSeconds(3);
  EXPECT_EQ(wait->state(), Promise::State::Pending);
  EXPECT_EQ(wait->progress(), 0);
  engine::Time::SetTimeScale(1);
  TickSeconds(1.0f);
  // One of two seconds has passed. The tolerance allows for time advancing in whole frames, and
  // the next step overshoots by a tenth of a second for the same reason.
  EXPECT_NEAR(wait->progress(), 50, 1);
  TickSeconds(1.1f);
  EXPECT_EQ(wait->state(), Promise::State::Resolved);
  EXPECT_EQ(wait->progress(), 100);

  // A wait of zero seconds is settled on return and needs no frame.
  auto now = Promise::WaitSeconds(0);
  EXPECT_EQ(now->state(), Promise::State::Resolved);
  EXPECT_EQ(now->progress(), 100);
}

TEST_F(PromiseTest, ResolvingWithItselfOrAWaiterRejects) {
  Promise::PromiseResolver r;
  auto self = Pending(r);
  // Adopting itself would leave the promise waiting forever, so the call rejects it on the spot.
  r.Resolve(Value(self));
  EXPECT_EQ(self->state(), Promise::State::Rejected);

  Promise::PromiseResolver ra, rb;
  auto a = Pending(ra);
  auto b = Pending(rb);
  rb.Resolve(Value(a));  // b adopts a
  ra.Resolve(Value(b));  // a would wait on b, which waits on a
  // The cycle is found inside Resolve, before any Tick. Only b has to wait for the drain, because
  // it learns of the outcome of a through its adoption.
  EXPECT_EQ(a->state(), Promise::State::Rejected);
  Tick();
  EXPECT_EQ(b->state(), Promise::State::Rejected);  // b follows a's rejection

  // A handler returning the promise its own Then made.
  Promise::Ptr child;
  // The handler captures child by reference because the variable is assigned only after Then
  // returns. This works since the handler runs at the Tick, when child already points to the
  // promise.
  child = Promise::Resolve(1)->Then([&](Value) { return Value(child); });
  Tick();
  EXPECT_EQ(child->state(), Promise::State::Rejected);
  for (auto& p : {self, a, b, child}) p->Catch([](Value e) { return e; });
  Tick();
}

TEST_F(PromiseTest, WaitingOnOwnChainedChildRejects) {
  struct Case {
    const char* name;
    // Builds a wait that can only end when `parent` settles, and makes `parent` wait on it.
    std::function<Promise::Ptr(Promise::Ptr parent, Promise::PromiseResolver& r)> close;
  };
  const Case cases[] = {
      {"resolved with its own Then child",
       [](Promise::Ptr parent, Promise::PromiseResolver& r) {
         auto child = parent->Then([](Value v) { return v; });
         r.Resolve(Value(child));
         return child;
       }},
      {"resolved with a grandchild",
       [](Promise::Ptr parent, Promise::PromiseResolver& r) {
         // Two links lie between the parent and this promise, so looking only at the direct child
         // would miss the loop.
         auto grandchild = parent->Then([](Value v) { return v; })->Catch([](Value e) { return e; });
         r.Resolve(Value(grandchild));
         return grandchild;
       }},
      {"resolved with what adopts its child",
       [](Promise::Ptr parent, Promise::PromiseResolver& r) {
         // Here the loop mixes both kinds of waiting: the adopter waits on the child by adoption,
         // and the child waits on the parent as a link of its chain.
         auto adopter = Promise::Resolve(Value(parent->Then([](Value v) { return v; })));
         r.Resolve(Value(adopter));
         return adopter;
       }},
  };
  for (const auto& c : cases) {
    Promise::PromiseResolver r;
    auto parent = Pending(r);
    auto other = c.close(parent, r);
    EXPECT_EQ(parent->state(), Promise::State::Rejected) << c.name;
    parent->Catch([](Value e) { return e; });
    other->Catch([](Value e) { return e; });
    Tick(2);
    // Only "not pending" is asked because the outcome differs by case: the parent's rejection
    // passes through a plain Then child, while the grandchild's Catch recovers from it.
    EXPECT_NE(other->state(), Promise::State::Pending) << c.name;
  }
  // A handler that returns a promise chained onto its own child.
  Promise::Ptr child;
  child = Promise::Resolve(1)->Then([&](Value) { return Value(child->Then([](Value v) { return v; })); });
  Tick();
  EXPECT_EQ(child->state(), Promise::State::Rejected);
  child->Catch([](Value e) { return e; });
  Tick(2);
}

TEST_F(PromiseTest, ChainedChildOutlivingItsParentStaysSound) {
  Promise::Ptr child;
  {
    Promise::PromiseResolver r;
    auto parent = Pending(r);
    child = parent->Then([](Value v) { return v; });
  }  // the parent and its resolver are gone; the child can never settle
  Promise::PromiseResolver r2;
  auto other = Pending(r2);
  r2.Resolve(Value(child));  // walks what the child waits on: must not touch the freed parent (ASan)
  EXPECT_EQ(other->state(), Promise::State::Pending);
}

TEST_F(PromiseTest, ResolveWithPromiseAdoptsItsOutcome) {
  Promise::PromiseResolver inner_r;
  auto inner = Pending(inner_r);
  auto outer = Promise::Resolve(Value(inner));
  EXPECT_EQ(outer->state(), Promise::State::Pending);
  inner_r.Resolve("inner value");
  // Settling the inner promise does not touch the outer one directly. The outcome is carried over
  // by the queue, so it shows after the Tick.
  EXPECT_EQ(outer->state(), Promise::State::Pending);
  Tick();
  EXPECT_EQ(outer->state(), Promise::State::Resolved);
  EXPECT_EQ(outer->result(), Value("inner value"));
}

TEST_F(PromiseTest, LongChainSettlesInOneFrame) {
  Promise::PromiseResolver r;
  auto root = Pending(r);
  Promise::Ptr tail = root;
  for (int i = 0; i < 200; ++i) tail = tail->Then([](Value v) { return Value(v.As<int32_t>() + 1); });
  r.Resolve(0);
  Tick();
  // Each link adds 1 to the starting 0. A value of 200 after one Tick shows that the drain keeps
  // taking the links that become ready while it runs.
  EXPECT_EQ(tail->result(), Value(200));
}

TEST_F(PromiseTest, VeryLongChainNeitherOverflowsTheStackNorLeaks) {
  Promise::PromiseResolver r;
  auto root = Pending(r);
  Promise::Ptr tail = root;
  std::vector<int> progress;
  // With 100000 links, one nested call per link would exhaust the stack. This holds for passing
  // progress down, for settling and for freeing, so none of the three may recurse along the chain.
  for (int i = 0; i < 100000; ++i) tail = tail->Then([](Value v) { return v; });
  tail->OnProgress([&](int p) { progress.push_back(p); });
  r.Resolve(7);  // progress 100 flows down all links at once
  EXPECT_EQ(progress, (std::vector<int>{100}));
  Tick();
  EXPECT_EQ(tail->result(), Value(7));
  root.reset();
  tail.reset();
  // The resolver goes last, after both ends of the chain have been let go, so that the release of
  // all links starts from the root at this statement.
  r = {};  // the whole chain is freed here
}

TEST_F(PromiseTest, HandlerAddedToSettledPromiseRunsAtNextDrain) {
  auto p = Promise::Resolve(1);
  // Uses up the queue entry made by the settlement, so the count below comes only from the two
  // handlers added afterwards.
  Tick();
  int runs = 0;
  p->Then([&](Value v) {
    ++runs;
    return v;
  });
  p->Then([&](Value v) {
    ++runs;
    return v;
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(PromiseComp::QueueCount(), 1u);  // one waiting entry per promise
  Tick();
  EXPECT_EQ(runs, 2);
}

TEST_F(PromiseTest, HandlersAddedByARunningHandlerRunInTheSameDrainInOrder) {
  // The first handler adds links to its own promise while it runs, and one of those adds
  // more while it runs: the list grows (and its later part moves) under the running calls.
  auto p = Promise::Resolve(1);
  std::vector<std::string> calls;
  std::vector<Promise::Ptr> children;
  auto first = p->Then([&](Value v) {
    calls.push_back("first");
    for (int i = 0; i < 3; ++i) {
      // Adding to the promise whose handlers are being run must neither disturb the running call
      // nor start the new handler inside it. The new one runs later in the same drain.
      children.push_back(p->Then([&, i](Value w) {
        calls.push_back("added " + std::to_string(i));
        if (i == 0) {
          for (int j = 0; j < 20; ++j) {
            children.push_back(p->Then([&calls, j](Value x) {
              if (j == 19) calls.push_back("nested last");
              return Value(x.As<int32_t>() + j);
            }));
          }
        }
        return Value(w.As<int32_t>() + 100 + i);
      }));
    }
    return Value(v.As<int32_t>() + 10);
  });
  Tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added 0", "added 1", "added 2", "nested last"}));
  EXPECT_EQ(first->result(), Value(11));
  // The three added children come first, then the twenty nested ones, so index 22 belongs to j =
  // 19 and holds 1 + 19 = 20.
  ASSERT_EQ(children.size(), 23u);
  EXPECT_EQ(children[0]->result(), Value(101));  // each child settles with its own handler's value
  EXPECT_EQ(children[1]->result(), Value(102));
  EXPECT_EQ(children[22]->result(), Value(20));
}

TEST_F(PromiseTest, CallbacksAreFreedOnceTheyRanWhileThePromiseLivesOn) {
  for (bool reject : {false, true}) {
    Promise::PromiseResolver r;
    auto p = Pending(r);
    auto token = std::make_shared<int>(0);
    // The first link sits in the promise, the second in its list: both let go of their callbacks.
    auto a = p->Then([token](Value v) { return v; }, [token](Value e) { return e; });
    auto b = p->Then([token](Value v) { return v; }, [token](Value e) { return e; });
    // One owner is the local variable and four are the callbacks, two for each Then. The exact
    // number also shows that no further copies are kept.
    EXPECT_EQ(token.use_count(), 5) << reject;
    if (reject) {
      r.Reject("no");
    } else {
      r.Resolve(1);
    }
    Tick();
    // Both children and the promise are still alive here, so the count of 1 shows that the
    // callbacks were dropped after the drain, including the one of each pair that was not chosen.
    EXPECT_EQ(token.use_count(), 1) << reject;
    EXPECT_EQ(a->state(), Promise::State::Resolved) << reject;  // the error handler recovers
    EXPECT_EQ(b->state(), Promise::State::Resolved) << reject;
  }
}

TEST_F(PromiseTest, FreeingATreeFreesEveryBranchAndKeepsSharedOnesSound) {
  auto freed = std::make_shared<int>(0);
  Promise::Ptr kept;
  {
    Promise::PromiseResolver r;
    auto root = Pending(r);
    for (int i = 0; i < 3; ++i) {
      Promise::Ptr branch = root->Then([freed](Value v) { return v; });
      // Each branch takes one token copy at its root and three more here, which makes twelve in
      // the tree. The links made by Then(nullptr) hold none.
      for (int j = 0; j < 3; ++j) branch = branch->Then([freed](Value v) { return v; })->Then(nullptr);
      if (i == 1) kept = branch;  // one leaf stays owned from outside
    }
    r = {};
  }  // the root, its pending branches and their callbacks go, but for the kept leaf
  // Only the local owner is left although one leaf lives on: a child does not keep its ancestors
  // or their callbacks alive.
  EXPECT_EQ(freed.use_count(), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->state(), Promise::State::Pending);
  Promise::PromiseResolver r2;
  auto other = Pending(r2);
  r2.Resolve(Value(kept));  // walks what the kept leaf waits on: nothing freed (ASan)
  EXPECT_EQ(other->state(), Promise::State::Pending);
}

// The promise is taken by value so that the suspended routine owns it. The log is a bare pointer
// and must outlive the routine.
engine::Routine AwaitPromise(Promise::Ptr p, std::vector<std::string>* log) {
  log->push_back("waiting");
  co_await p;
  log->push_back("resumed");
}

struct RoutineHost : engine::Behaviour {};

TEST_F(PromiseTest, RoutineResumesWhenPromiseSettles) {
  for (bool reject : {false, true}) {
    Promise::PromiseResolver r;
    auto p = Pending(r);
    auto* host = engine::SceneObject::Create("host")->AddComponent<RoutineHost>();
    std::vector<std::string> log;
    host->StartRoutine(AwaitPromise(p, &log));
    Tick(2);
    EXPECT_EQ(log, (std::vector<std::string>{"waiting"}));
    if (reject) {
      r.Reject("no");
      p->Catch([](Value e) { return e; });
    } else {
      r.Resolve("yes");
    }
    Tick();
    // A rejection wakes the routine just as a value does, and co_await throws nothing into it, so
    // "resumed" is logged in both rounds.
    EXPECT_EQ(log, (std::vector<std::string>{"waiting", "resumed"})) << reject;
  }
}

TEST_F(PromiseTest, LoopObjectIsRemadeAfterDestruction) {
  // Settling a promise needs the drain, so this call brings the loop object into being.
  Promise::Resolve(1);
  auto* first = PromiseComp::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSceneObject()->Name(), "PromiseComp");
  engine::DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(PromiseComp::Instance(), nullptr);
  bool ran = false;
  // Queueing makes a new loop object when the old one is gone, so work added after a destruction
  // still gets drained.
  PromiseComp::QueueUpdate([&] { ran = true; });
  ASSERT_NE(PromiseComp::Instance(), nullptr);
  Tick();
  EXPECT_TRUE(ran);
}

TEST_F(PromiseTest, QueuedActionExceptionIsLoggedAndDrainGoesOn) {
  bool after = false;
  PromiseComp::QueueUpdate([] { throw engine::InvalidOperationError("queued failure"); });
  PromiseComp::QueueUpdate([&] { after = true; });
  Tick();
  // The failing action is logged and the one behind it still runs in the same Tick.
  EXPECT_TRUE(after);
  ExpectLog(LogType::Exception, "queued failure");
}

}  // namespace
