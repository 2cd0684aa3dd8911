/*
 * Drives a TransitionQueue with work settled by hand and checks when work starts, when callers
 * hear back and when input-mask counts return. Pending makes work that logs its start and parks
 * its resolver; Watch logs how the caller's promise ended and the mask count at that moment. Both
 * write to one log, so comparing that list pins the whole interleaving. After settling work, a
 * test ticks so that the promise callbacks have run before it compares.
 */
#include "ui/scenes/transition_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/testing/engine_fixture.h"

namespace {

using Tarn::Task::Promise;
using engine::Value;
using Strings = std::vector<std::string>;

std::string ErrorText(const Value& v) {
  auto e = v.AsHost<engine::ErrorObject>();
  return e ? e->Message() : v.ToString();
}

class TransitionQueueTest : public engine::testing::EngineFixture {
 protected:
  // Work that records its start and stays pending until settled by hand.
  TransitionQueue::Work Pending(const std::string& name) {
    // The name is captured by value because the queue may start the work long after the request.
    // The executor runs inside Create, so resolvers grows in start order: resolvers[1] settles the
    // second work that started, not the second one requested.
    return [this, name] {
      log.push_back("start " + name);
      auto p = Promise::Create([&](Promise::PromiseResolver r) { resolvers.push_back(r); });
      return p;
    };
  }
  // Records how the caller's promise settled.
  void Watch(const Promise::Ptr& p, const std::string& name) {
    p->Then(
        [this, name](Value v) {
          log.push_back("done " + name + " " + v.ToString() + " mask " + std::to_string(masks));
          return Value();
        },
        [this, name](Value e) {
          log.push_back("fail " + name + " " + ErrorText(e) + " mask " + std::to_string(masks));
          return Value();
        });
  }

  TransitionQueue queue;
  int masks = 0;
  // The first hook takes a count when a request is made and the second gives it back, so masks
  // equals the number of masked requests still unfinished.
  TransitionQueue::InputMask mask{[this] { ++masks; }, [this] { --masks; }};
  std::vector<Promise::PromiseResolver> resolvers;
  Strings log;
};

TEST_F(TransitionQueueTest, RequestsRunInCallOrderAndEachHoldsOneMaskCount) {
  for (const char* n : {"a", "b", "c"}) Watch(queue.Request(Pending(n), &mask), n);
  EXPECT_EQ(masks, 3);
  EXPECT_EQ(queue.count(), 3);
  EXPECT_EQ(log, Strings{"start a"});  // the idle queue started the first inside the call
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(resolvers.size(), i + 1);
    resolvers[i].Resolve(Value(static_cast<int32_t>(i)));
    Tick();
  }
  // Resolving a starts b before a's own handler runs, and a's count is already back by then: of
  // three counts, two remain in its line.
  EXPECT_EQ(log, (Strings{"start a", "start b", "done a 0 mask 2", "start c", "done b 1 mask 1", "done c 2 mask 0"}));
  EXPECT_EQ(masks, 0);
  EXPECT_FALSE(queue.busy());
}

TEST_F(TransitionQueueTest, FailedOrThrowingWorkFailsItsCallerAndTheQueueMovesOn) {
  Watch(queue.Request([] { return Promise::Reject(Value::FromError(std::make_exception_ptr(engine::Exception("load")))); },
                      &mask),
        "a");
  Watch(queue.Request([]() -> Promise::Ptr { throw engine::Exception("boom"); }, &mask), "b");
  Watch(queue.Request([] { return Promise::Resolve(Value("ok")); }, &mask), "c");
  // Null work counts as done with an empty value, which prints as nothing and leaves two spaces in
  // d's line.
  Watch(queue.Request(nullptr, &mask), "d");
  Tick(3);
  // Settled in call order; a and b in one drain (their counts return before their handlers run).
  EXPECT_EQ(log, (Strings{"fail a load mask 2", "fail b boom mask 1", "done c ok mask 1", "done d  mask 0"}));
  ExpectLog(engine::LogType::Exception, "boom");
  EXPECT_EQ(masks, 0);
}

TEST_F(TransitionQueueTest, ClearRejectsEveryDroppedCallerAndReturnsEachCountOnce) {
  Watch(queue.Request(Pending("a"), &mask), "a");
  Watch(queue.Request(Pending("b"), &mask), "b");
  queue.Clear();
  EXPECT_EQ(queue.count(), 0);
  Tick();
  const std::string msg = TransitionQueue::SceneDestroyedMessage;
  // Both counts come back in the same drain, before the callers' own handlers run.
  EXPECT_EQ(log, (Strings{"start a", "fail a " + msg + " mask 0", "fail b " + msg + " mask 0"}));
  // The dropped running work settles later: nothing more happens.
  resolvers[0].Resolve(Value(1));
  Tick();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(masks, 0);
  ExpectNoLog(engine::LogType::Warning);
  // The queue still works afterwards.
  Watch(queue.Request(Pending("c"), &mask), "c");
  // The dropped b was not started, so resolvers holds a's entry and c's, and the last one is c's.
  resolvers.back().Resolve(Value(2));
  Tick();
  EXPECT_EQ(log.back(), "done c 2 mask 0");
}

TEST_F(TransitionQueueTest, DestroyedQueueRejectsItsCallers) {
  auto owned = std::make_unique<TransitionQueue>();
  Watch(owned->Request(Pending("a"), &mask), "a");
  owned.reset();
  resolvers[0].Resolve(Value(1));
  Tick();
  EXPECT_EQ(log, (Strings{"start a", std::string("fail a ") + TransitionQueue::SceneDestroyedMessage + " mask 0"}));
}

TEST_F(TransitionQueueTest, WorkQueuedAheadRunsFirstAndAThrowBeforeQueueingReturnsTheCount) {
  // The third argument runs before the request's own work is queued, so init goes ahead of main.
  // It is enqueued without a mask, so its handler still sees the one count that main holds.
  Watch(queue.Request(Pending("main"), &mask, [&] { Watch(queue.Enqueue(Pending("init")), "init"); }), "main");
  EXPECT_EQ(log, Strings{"start init"});
  EXPECT_THROW(queue.Request(Pending("never"), &mask, [] { throw engine::Exception("duplicate"); }), engine::Exception);
  EXPECT_EQ(masks, 1);
  EXPECT_EQ(queue.count(), 2);
  resolvers[0].Resolve(Value());
  Tick();
  resolvers[1].Resolve(Value());
  Tick();
  EXPECT_EQ(log, (Strings{"start init", "start main", "done init  mask 1", "done main  mask 0"}));
}

TEST_F(TransitionQueueTest, WithoutMaskHooksNothingIsCounted) {
  Watch(queue.Request([] { return Promise::Resolve(Value(5)); }, nullptr), "a");
  Tick();
  EXPECT_EQ(log, Strings{"done a 5 mask 0"});
}

}  // namespace
