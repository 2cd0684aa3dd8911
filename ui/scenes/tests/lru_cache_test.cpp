#include "ui/scenes/lru_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
  char op;  // 's' set, 'g' get, 'r' remove, 'c' capacity, 'x' clear
  std::string key;
  int value;
  std::vector<int> evicted;  // values notified by this step
  int size;
};

TEST(LRUCacheTest, RecencyEvictionAndRemoval) {
  const std::vector<Step> steps = {
      {'s', "a", 1, {}, 1},  {'s', "b", 2, {}, 2},  {'s', "c", 3, {1}, 2},  // a is least recent
      {'g', "b", 2, {}, 2},  {'s', "d", 4, {3}, 2},                         // get b made c least recent
      {'r', "b", 1, {2}, 1}, {'s', "e", 5, {}, 2},                          // one entry left: nothing evicted
      {'s', "e", 6, {}, 2},                                                 // replacing keeps the size
      {'c', "", 1, {}, 2},   {'s', "f", 7, {4}, 2},                         // lower capacity: one per set
      {'s', "g", 8, {6}, 2}, {'s', "h", 9, {7}, 2},
      {'g', "zz", 0, {}, 2}, {'r', "zz", 0, {}, 2},  // absent key: default, false
      {'x', "", 0, {8, 9}, 0},                        // clear: least recent first
  };
  LRUCache<std::string, int> cache(2);
  std::vector<int> evicted;
  cache.SubscribeElementRemove(engine::Delegate<void(int)>::Keyed(&evicted, [&](int v) { evicted.push_back(v); }));
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(i);
    evicted.clear();
    switch (s.op) {
      case 's': cache.Set(s.key, s.value); break;
      case 'g': EXPECT_EQ(cache.Get(s.key), s.value); break;
      case 'r': EXPECT_EQ(cache.Remove(s.key), s.value != 0); break;
      case 'c': cache.set_capacity(s.value); break;
      case 'x': cache.Clear(); break;
    }
    EXPECT_EQ(evicted, s.evicted);
    EXPECT_EQ(cache.size(), s.size);
    EXPECT_EQ(static_cast<int>(cache.KeySet().size()), s.size);
  }
}

TEST(LRUCacheTest, RemoveWithoutNotifyAndUnsubscribe) {
  LRUCache<std::string, int> cache(1);
  int calls = 0;
  auto listener = engine::Delegate<void(int)>::Keyed(&calls, [&](int) { ++calls; });
  cache.SubscribeElementRemove(listener);
  cache.Set("a", 1);
  EXPECT_TRUE(cache.RemoveWithoutNotify("a"));
  EXPECT_FALSE(cache.ContainsKey("a"));
  EXPECT_EQ(calls, 0);
  cache.Set("a", 1);
  cache.Set("b", 2);
  EXPECT_EQ(calls, 1);
  cache.UnsubscribeElementRemove(listener);
  cache.Set("c", 3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(cache.ContainsKey("c"));
  EXPECT_EQ(cache.size(), 1);
}

// A listener that puts the evicted entry back: the cache stays consistent.
TEST(LRUCacheTest, ListenerMaySetTheEvictedKeyAgain) {
  LRUCache<std::string, int> cache(2);
  int reinserts = 0;
  cache.SubscribeElementRemove(engine::Delegate<void(int)>::Keyed(&cache, [&](int v) {
    if (reinserts++ == 0) cache.Set("a", v);
  }));
  cache.Set("a", 1);
  cache.Set("b", 2);
  cache.Set("c", 3);  // evicts a, which comes back and evicts b
  EXPECT_EQ(reinserts, 2);
  EXPECT_TRUE(cache.ContainsKey("a"));
  EXPECT_TRUE(cache.ContainsKey("c"));
  EXPECT_FALSE(cache.ContainsKey("b"));
  EXPECT_EQ(cache.size(), 2);
}

}  // namespace
