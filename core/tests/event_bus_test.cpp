#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "core/eventbus/event_bus.h"

namespace {

using VK::EventBus::EventBus;

// Delegates under explicit keys, so tests can remove them by equality.
template <class... Args>
engine::Delegate<void(Args...)> Fn(int key, std::type_identity_t<std::function<void(Args...)>> f) {
  static int anchor;
  return engine::Delegate<void(Args...)>::Keyed(&anchor, static_cast<uint64_t>(key), std::move(f));
}

TEST(EventBusTest, OnceReceiversRunOnlyInTheFirstPost) {
  EventBus<> bus;
  std::vector<int> calls;
  bus.Once(Fn<>(1, [&] { calls.push_back(1); }));
  bus.Once(Fn<>(2, [&] { calls.push_back(2); }));
  EXPECT_EQ(bus.Post(), 2);
  EXPECT_EQ(bus.Post(), 0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(EventBusTest, RegistrationDuringPostWaitsForTheNextPost) {
  EventBus<> bus;
  std::vector<std::string> calls;
  bus.On<int>(Fn<int>(1, [&](int) {
    calls.push_back("first");
    bus.On<int>(Fn<int>(2, [&](int) { calls.push_back("late"); }));
  }));
  bus.Once(Fn<>(3, [&] {
    calls.push_back("once");
    bus.Once(Fn<>(4, [&] { calls.push_back("once-late"); }));
  }));
  EXPECT_EQ(bus.Post<int>(0), 1);
  EXPECT_EQ(bus.Post(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "once"}));
  calls.clear();
  EXPECT_EQ(bus.Post(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"once-late"}));
}

TEST(EventBusTest, OffDuringPostStillCallsThatPostAndCountsIt) {
  EventBus<> bus;
  int second = 0;
  auto r2 = Fn<int>(2, [&](int) { ++second; });
  bus.On<int>(Fn<int>(1, [&](int) { bus.Off<int>(r2); }));
  bus.On<int>(r2);
  EXPECT_EQ(bus.Post<int>(0), 2);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(bus.Post<int>(0), 1);
  EXPECT_EQ(second, 1);
}

TEST(EventBusTest, OffRemovesOneRegistrationAtATime) {
  EventBus<> bus;
  int calls = 0;
  auto r = Fn<int>(1, [&](int) { ++calls; });
  bus.On<int>(r);
  bus.On<int>(r);
  bus.Post<int>(0);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(bus.Off<int>(r));
  bus.Post<int>(0);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(bus.Off<int>(r));
  EXPECT_FALSE(bus.Off<int>(r));
}

TEST(EventBusTest, ContextTypesAndKeysAreSeparate) {
  EventBus<> bus;
  int ints = 0, strings = 0;
  bus.On<int>(Fn<int>(1, [&](int) { ++ints; }));
  bus.On<std::string>(Fn<std::string>(2, [&](std::string) { ++strings; }));
  EXPECT_EQ(bus.Post<std::string>("x"), 1);
  EXPECT_EQ(bus.Post<long>(1), 0);
  EXPECT_EQ(ints, 0);
  EXPECT_EQ(strings, 1);
  EXPECT_EQ(bus.Post(), 0);

  enum class Key { A, B };
  EventBus<Key> keyed;
  int a = 0;
  keyed.On<int>(Key::A, Fn<int>(3, [&](int) { ++a; }));
  EXPECT_EQ(keyed.Post<int>(Key::B, 1), 0);
  EXPECT_EQ(keyed.TryGet(Key::B), nullptr);  // posting created nothing
  EXPECT_EQ(keyed.Post<int>(Key::A, 1), 1);
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(keyed.Off<int>(Key::B, Fn<int>(3, nullptr)));
}

TEST(EventBusTest, KeyedOnceRunsAtFirstPostOfItsKeyOnly) {
  enum class Key { A, B };
  EventBus<Key> keyed;
  int calls = 0;
  keyed.Once<int>(Key::A, Fn<int>(1, [&](int) { ++calls; }));
  EXPECT_EQ(keyed.Post<int>(Key::A, 0), 1);
  EXPECT_EQ(keyed.Post<int>(Key::A, 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST(EventBusTest, ThrowingOnceReceiverStaysAndLaterOnesAreSkipped) {
  enum class Key { A };
  EventBus<Key> keyed;
  std::vector<std::string> calls;
  bool throw_now = true;
  keyed.Once<int>(Key::A, Fn<int>(1, [&](int) { calls.push_back("R1"); }));
  keyed.Once<int>(Key::A, Fn<int>(2, [&](int) {
    calls.push_back("R2");
    if (throw_now) throw std::runtime_error("R2 failed");
  }));
  keyed.On<int>(Key::A, Fn<int>(3, [&](int) { calls.push_back("R3"); }));
  EXPECT_THROW(keyed.Post<int>(Key::A, 0), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"R1", "R2"}));
  calls.clear();
  throw_now = false;
  EXPECT_EQ(keyed.Post<int>(Key::A, 0), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"R2", "R3"}));
}

TEST(EventBusTest, OnceReceiverRunsOnceWhenAReceiverPostsAgain) {
  EventBus<> bus;
  int first = 0, second = 0;
  bus.Once(Fn<>(1, [&] {
    ++first;
    bus.Post();  // nested post of the same bus
  }));
  bus.Once(Fn<>(2, [&] { ++second; }));
  EXPECT_EQ(bus.Post(), 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(bus.OnceCount(), 0);

  // The same on a contextual bus with once-receivers.
  enum class Key { A };
  EventBus<Key> keyed;
  int runs = 0;
  keyed.Once<int>(Key::A, Fn<int>(3, [&](int depth) {
    ++runs;
    if (depth < 3) keyed.Post<int>(Key::A, depth + 1);
  }));
  keyed.Post<int>(Key::A, 0);
  EXPECT_EQ(runs, 1);
}

TEST(EventBusTest, AReceiverMayDestroyTheBus) {
  auto bus = std::make_unique<EventBus<>>();
  std::vector<std::string> calls;
  bus->Once(Fn<>(1, [&] { calls.push_back("once"); }));
  bus->Once(Fn<>(2, [&] {
    calls.push_back("destroys");
    bus.reset();
  }));
  bus->Once(Fn<>(3, [&] { calls.push_back("after"); }));  // went with the bus
  EXPECT_EQ(bus->Post(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "destroys"}));

  // From a contextual receiver, inside a nested post.
  bus = std::make_unique<EventBus<>>();
  calls.clear();
  bus->On<int>(Fn<int>(4, [&](int depth) {
    calls.push_back("on " + std::to_string(depth));
    if (depth == 0) bus->Post<int>(1);
    else bus.reset();
  }));
  EXPECT_EQ(bus->Post<int>(0), 1);
  EXPECT_EQ(bus, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"on 0", "on 1"}));
}

TEST(EventBusTest, DeadTargetsAreSkipped) {
  EventBus<> bus;
  struct Target {
    int calls = 0;
    void Hit(int) { ++calls; }
  };
  auto target = std::make_shared<Target>();
  bus.On<int>(engine::Delegate<void(int)>::Bind(target, &Target::Hit));
  EXPECT_EQ(bus.Post<int>(1), 1);
  EXPECT_EQ(target->calls, 1);
  target.reset();
  EXPECT_EQ(bus.Post<int>(1), 1);  // counted, not called
}

}  // namespace
