/*
 * Pins down when two delegates count as equal, when a target counts as dead, and how a callback
 * list behaves if it changes while running. Callbacks append to a string log or bump a counter,
 * and the cases compare that record with the expected order. The free functions reach the log
 * through a global pointer that the fixture sets before each case and clears after it.
 */
#include "platform/engine/base/delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Points at the running fixture's calls vector and is null outside SetUp and TearDown, so the
// callbacks that write to it may run only within a case.
std::vector<std::string>* g_calls = nullptr;
void FreeA(int v) { g_calls->push_back("A" + std::to_string(v)); }
void FreeB(int v) { g_calls->push_back("B" + std::to_string(v)); }

class Listener : public Object {
 public:
  explicit Listener(std::string tag) : tag_(std::move(tag)) {}
  void On(int v) { g_calls->push_back(tag_ + std::to_string(v)); }
  void Other(int v) { g_calls->push_back(tag_ + "o" + std::to_string(v)); }
  // Marks the object dead for the engine while its C++ storage lives on, which lets a case examine
  // delegates to a dead target without touching freed memory.
  void Kill() { MarkDestroyed(); }

 private:
  std::string tag_;
};

// Has no Object base, so there is no destroyed mark for a delegate to consult.
struct Plain {
  int sum = 0;
  void Add(int v) { sum += v; }
  void Sub(int v) { sum -= v; }
};

class DelegateTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

using D = Delegate<void(int)>;

TEST_F(DelegateTest, IdentityTable) {
  Listener l1("x"), l2("y");
  Plain p;
  // Two lambda expressions never share a type, so keyed delegates are compared by this address and
  // the number. The int's value plays no part.
  int key_object = 0;
  struct Case {
    const char* name;
    D a, b;
    bool equal;
  } cases[] = {
      {"same free function", D(&FreeA), D(&FreeA), true},
      {"different free functions", D(&FreeA), D(&FreeB), false},
      {"same target and member", D::Bind(&l1, &Listener::On), D::Bind(&l1, &Listener::On), true},
      {"same target, other member", D::Bind(&l1, &Listener::On), D::Bind(&l1, &Listener::Other), false},
      {"other target, same member", D::Bind(&l1, &Listener::On), D::Bind(&l2, &Listener::On), false},
      {"plain object target", D::Bind(&p, &Plain::Add), D::Bind(&p, &Plain::Add), true},
      {"keyed lambdas, same key", D::Keyed(&key_object, 7, [](int) {}), D::Keyed(&key_object, 7, [](int) {}), true},
      {"keyed lambdas, other key", D::Keyed(&key_object, 7, [](int) {}), D::Keyed(&key_object, 8, [](int) {}), false},
      {"empty and empty", D(), D(nullptr), true},
      {"empty and function", D(), D(&FreeA), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST_F(DelegateTest, CallsAndEmptiness) {
  Plain p;
  D add = D::Bind(&p, &Plain::Add);
  add(5);
  EXPECT_EQ(p.sum, 5);
  D empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty);
  EXPECT_THROW(empty(1), NullReferenceError);
  // A null key object is allowed here: the delegate stays callable and is not mistaken for an
  // empty one.
  Delegate<int(int, int)> sum = Delegate<int(int, int)>::Keyed(nullptr, 1, [](int a, int b) { return a + b; });
  EXPECT_EQ(sum(2, 3), 5);
}

TEST_F(DelegateTest, EngineObjectTargetDies) {
  Listener l("z");
  D d = D::Bind(&l, &Listener::On);
  EXPECT_TRUE(d.IsAlive());
  l.Kill();
  EXPECT_FALSE(d.IsAlive());
  EXPECT_THROW(d(1), MissingReferenceError);
  // Identity survives death, so the dead listener can still be removed by equality.
  Ref<Listener> dead(&l);
  // Bound after the target died, so it is dead from the start yet still equals the delegate made
  // earlier.
  D again = D::Bind(dead, &Listener::On);
  EXPECT_EQ(d, again);
  EXPECT_FALSE(again.IsAlive());
  CallbackList<int> list;
  list.Add(d);
  EXPECT_TRUE(list.Remove(again));
}

TEST_F(DelegateTest, SharedTargetIsHeldWeakly) {
  auto p = std::make_shared<Plain>();
  D d = D::Bind(p, &Plain::Add);
  d(2);
  EXPECT_EQ(p->sum, 2);
  EXPECT_EQ(d, D::Bind(p.get(), &Plain::Add));  // same identity however it was bound
  // Drops the last strong reference. The delegate does not keep the object alive, so calling it
  // now throws.
  p.reset();
  EXPECT_FALSE(d.IsAlive());
  EXPECT_THROW(d(1), MissingReferenceError);
}

TEST_F(DelegateTest, OwnedLambdaDiesWithItsOwner) {
  Listener owner("o");
  D d = D::Owned(&owner, 1, [](int v) { g_calls->push_back("owned" + std::to_string(v)); });
  d(1);
  // The lambda captures nothing that can die, so its life follows the owner passed to Owned.
  owner.Kill();
  EXPECT_FALSE(d.IsAlive());
  EXPECT_EQ(calls, (std::vector<std::string>{"owned1"}));
}

TEST_F(DelegateTest, ListAddRemoveFirstEqual) {
  CallbackList<int> list;
  list.Add(&FreeA);
  list.Add(&FreeB);
  list.Add(&FreeA);
  list.Add(D());  // empty delegates are not added
  EXPECT_EQ(list.Count(), 3);
  // Only the first match goes: A, B, A becomes B, A, which is the order the log shows.
  EXPECT_TRUE(list.Remove(&FreeA));
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"B1", "A1"}));
  EXPECT_TRUE(list.Contains(&FreeB));
  EXPECT_TRUE(list.Remove(&FreeB));
  EXPECT_FALSE(list.Remove(&FreeB));
  list -= &FreeA;
  EXPECT_TRUE(list.Empty());
}

TEST_F(DelegateTest, InvokeRunsOverASnapshot) {
  CallbackList<int> list;
  Plain p;
  int key = 0;
  // The first callback removes the second and adds a third while the list runs.
  list.Add(D::Keyed(&key, 1, [&](int v) {
    g_calls->push_back("first" + std::to_string(v));
    list.Remove(D::Bind(&p, &Plain::Add));
    list.Add(D::Keyed(&key, 3, [](int v2) { g_calls->push_back("third" + std::to_string(v2)); }));
  }));
  list.Add(D::Bind(&p, &Plain::Add));
  list.Invoke(1);
  EXPECT_EQ(p.sum, 1);  // removed during the run, still called in it
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  calls.clear();
  // The first callback adds another third on each run. The snapshot of this run holds just the one
  // from the first run, so "third2" appears once.
  list.Invoke(2);
  EXPECT_EQ(p.sum, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first2", "third2"}));
}

TEST_F(DelegateTest, InvokeSkipsDeadTargetsAndStopsOnError) {
  CallbackList<int> list;
  Listener dead("d"), alive("a");
  list.Add(D::Bind(&dead, &Listener::On));
  list.Add(D::Bind(&alive, &Listener::On));
  dead.Kill();
  // The dead target is passed over without an exception, unlike a direct call on a dead delegate.
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));

  CallbackList<> throwing;
  int key = 0, after = 0;
  throwing.Add(Delegate<void()>::Keyed(&key, 1, [] { throw InvalidOperationError(); }));
  throwing.Add(Delegate<void()>::Keyed(&key, 2, [&] { ++after; }));
  // The exception leaves Invoke at once, so the second callback is not reached.
  EXPECT_THROW(throwing.Invoke(), InvalidOperationError);
  EXPECT_EQ(after, 0);
}

TEST_F(DelegateTest, ClearDuringInvokeFinishesTheSnapshot) {
  CallbackList<int> list;
  int key = 0, second = 0;
  list.Add(D::Keyed(&key, 1, [&](int) { list.Clear(); }));
  list.Add(D::Keyed(&key, 2, [&](int) { ++second; }));
  // Clearing empties the list itself, but the snapshot already holds the second callback, which
  // still runs.
  list.Invoke(0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace engine
