/*
 * Checks the object, list and set pools for the rules they share. Items come back last in, first
 * out, an item already in the pool is refused, and pooled containers return empty. Most tests
 * release items, request them again and compare identity, while misuse goes through one helper
 * that turns the thrown pool error into its type. The list and set pools are reached through
 * static calls, so their content is shared by all users of one element type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pool/list_pool.h"
#include "core/pool/object_pool.h"
#include "core/pool/set_pool.h"

namespace {

using VK::CommonUtils::AutoAllocatePool;
using VK::CommonUtils::ListPool;
using VK::CommonUtils::ObjectPool;
using VK::CommonUtils::PoolException;
using VK::CommonUtils::PoolExceptionType;
using VK::CommonUtils::SetPool;

struct Item {
  int id = 0;
};

// Returns Others when nothing is thrown, so a missing error fails the caller's comparison with a
// specific type. Exceptions other than PoolException pass through.
PoolExceptionType Misuse(const std::function<void()>& f) {
  try {
    f();
  } catch (const PoolException& e) {
    EXPECT_STREQ(e.what(), "Exception of type 'VK.CommonUtils.PoolException' was thrown.");
    return e.type();
  }
  return PoolExceptionType::Others;
}

TEST(ObjectPoolTest, LastReleasedComesFirstThenEmptyFails) {
  ObjectPool<Item*> pool;
  Item a, b;
  pool.Release(&a);
  pool.Release(&b);
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.Request(), &b);
  EXPECT_EQ(pool.Request(), &a);
  EXPECT_TRUE(pool.isEmpty());
  EXPECT_EQ(Misuse([&] { pool.Request(); }), PoolExceptionType::NoEnoughItems);
  EXPECT_EQ(pool.Count(), 0);
}

TEST(ObjectPoolTest, MisuseErrors) {
  ObjectPool<Item*> pool;
  Item a;
  pool.Release(&a);
  EXPECT_EQ(Misuse([&] { pool.Release(&a); }), PoolExceptionType::DuplicateRelease);
  // The refused second release must leave the pool as it was, with the item in it once.
  EXPECT_EQ(pool.Count(), 1);
  try {
    pool.Release(nullptr);
    ADD_FAILURE();
  } catch (const engine::ArgumentNullError& e) {
    EXPECT_EQ(e.ParamName(), "item");
  }
  EXPECT_EQ(pool.Count(), 1);
}

TEST(ObjectPoolTest, ClearHandsEveryItemToOnClearItem) {
  struct Recording : ObjectPool<int> {
    std::vector<int> cleared;
    void OnClearItem(int& item) override { cleared.push_back(item); }
  };
  Recording pool;
  for (int i = 1; i <= 3; ++i) pool.Release(i);
  pool.Clear();
  // Clearing follows the order of requests, from the last released item to the first.
  EXPECT_EQ(pool.cleared, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(pool.Count(), 0);
  pool.Release(2);  // membership was cleared too
  EXPECT_EQ(pool.Count(), 1);
}

TEST(ObjectPoolTest, ManyItemsKeepMembershipRight) {
  ObjectPool<int> pool;
  for (int i = 0; i < 1000; ++i) pool.Release(i * 7);
  // Takes the upper half from the top, leaving 0 to 499 times 7 inside. Those must still be
  // refused as duplicates, while the ones taken out may be released again.
  for (int i = 999; i >= 500; --i) EXPECT_EQ(pool.Request(), i * 7);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(Misuse([&] { pool.Release(i * 7); }), PoolExceptionType::DuplicateRelease);
  for (int i = 500; i < 1000; ++i) pool.Release(i * 7);
  EXPECT_EQ(pool.Count(), 1000);
}

TEST(ObjectPoolTest, TextForm) {
  ObjectPool<int> ints;
  EXPECT_EQ(ints.ToString(), "ObjectPool`1<Int32>");
  AutoAllocatePool<Item> items;
  EXPECT_EQ(items.ToString(), "AutoAllocatePool`1<Item>");
}

TEST(AutoAllocatePoolTest, MakesNewItemWhenEmpty) {
  AutoAllocatePool<Item> pool;
  auto a = pool.Request();
  auto b = pool.Request();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  pool.Release(a);
  pool.Release(b);
  EXPECT_EQ(pool.Request(), b);
  EXPECT_EQ(pool.Request(), a);
  auto c = pool.Request();
  // Both earlier items are held by the test and the pool is empty, so this one has to be new.
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  pool.Release(c);
  EXPECT_EQ(Misuse([&] { pool.Release(c); }), PoolExceptionType::DuplicateRelease);
}

TEST(ListPoolTest, ListsComeBackEmptyAndDoubleReleaseFailsAfterClearing) {
  // A type local to this test gives the list pool an instantiation of its own, so no other test
  // can have left lists in it.
  struct Tag {};
  auto list = ListPool<Tag*>::Request();
  list->resize(3);
  ListPool<Tag*>::Release(list);
  auto again = ListPool<Tag*>::Request();
  EXPECT_EQ(again, list);
  EXPECT_TRUE(again->empty());
  again->resize(2);
  ListPool<Tag*>::Release(again);
  // Changes a list the pool already holds. The refused release still has to empty it, or the next
  // user would get it with this element inside.
  again->push_back(nullptr);
  EXPECT_EQ(Misuse([&] { ListPool<Tag*>::Release(again); }), PoolExceptionType::DuplicateRelease);
  EXPECT_TRUE(again->empty());  // cleared before the error
}

TEST(ListPoolTest, RequestAndFillKeepsOrder) {
  std::vector<std::string> source{"a", "b", "c"};
  auto list = ListPool<std::string>::RequestAndFill(source);
  EXPECT_EQ(*list, source);
  ListPool<std::string>::Release(list);
}

TEST(SetPoolTest, SetsComeBackCleared) {
  auto set = SetPool<long>::Request();
  set->insert(1);
  set->insert(2);
  SetPool<long>::Release(set);
  auto again = SetPool<long>::Request();
  EXPECT_EQ(again, set);
  EXPECT_TRUE(again->empty());
  SetPool<long>::Release(again);
  EXPECT_EQ(Misuse([&] { SetPool<long>::Release(again); }), PoolExceptionType::DuplicateRelease);
}

}  // namespace
