/*
 * Checks which pages a UICache keeps and which it destroys once its LRU list outgrows the
 * capacity. Pages with the Auto unload strategy enter that list, and setting a page triggers the
 * eviction. Destruction shows only after a Tick, so each test ticks before looking at the cache or
 * at its engine::Ref handles, which turn null with their page.
 */
#include "ui/scenes/ui_cache.h"

#include <gtest/gtest.h>

#include "ui/scenes/tests/ui_scenes_fixture.h"

namespace uitest {
namespace {

class UICacheTest : public UIScenesTest {
 protected:
  // An inactive page may be destroyed by an eviction; an active one is passed over even when the
  // cache is above its capacity.
  Page* AutoPage(const std::string& name, bool active = true) {
    PageSettings settings;
    settings.unload = UIPage::UnloadStrategy::Auto;
    Page* p = MakePage(name, nullptr, settings);
    if (!active) p->GetSceneObject()->SetActive(false);
    return p;
  }
};

TEST_F(UICacheTest, CapacityIsNeverBelowOne) {
  UICache cache;
  EXPECT_EQ(cache.capacity(), 10);
  for (int v : {0, -5}) {
    cache.set_capacity(v);
    EXPECT_EQ(cache.capacity(), 1);
  }
}

TEST_F(UICacheTest, InactiveEvictedPagesAreDestroyedActiveOnesStay) {
  UICache cache(1);
  Page* a = AutoPage("a", false);
  Page* b = AutoPage("b");
  Page* kept = MakePage("kept", nullptr);  // unload strategy Never: not in the LRU list
  cache.Set("a", a);
  cache.Set("kept", kept);
  cache.Set("b", b);  // evicts a, inactive: destroyed
  Tick();
  EXPECT_FALSE(cache.ContainsKey("a"));
  EXPECT_EQ(cache.Get("b"), b);
  EXPECT_EQ(cache.Get("kept"), kept);
  EXPECT_EQ(cache.lruCount(), 1);
}

TEST_F(UICacheTest, EvictionCycleEndsWhenEveryPageIsActive) {
  UICache cache(2);
  engine::Ref<UIPage> a(AutoPage("a")), b(AutoPage("b")), c(AutoPage("c"));
  cache.Set("a", a.Get());
  cache.Set("b", b.Get());
  cache.Set("c", c.Get());  // every page active: one pass, nothing released
  Tick();
  EXPECT_EQ(cache.KeySet().size(), 3u);
  EXPECT_EQ(cache.lruCount(), 3);
  for (const auto& p : {a, b, c}) EXPECT_TRUE(p) << "released while active";
  // Once the least recent page is inactive, the next set releases it (one per set).
  a->GetSceneObject()->SetActive(false);
  b->GetSceneObject()->SetActive(false);
  engine::Ref<UIPage> d(AutoPage("d"));
  // The list now holds four pages against a capacity of 2, and both a and b are inactive. Only a
  // goes, which leaves three: a set releases at most one page, even if the cache is still over
  // capacity.
  cache.Set("d", d.Get());
  Tick();
  EXPECT_FALSE(a) << "the inactive least recent page was not released";
  EXPECT_FALSE(cache.ContainsKey("a"));
  EXPECT_EQ(cache.lruCount(), 3);
  for (const auto& p : {b, c, d}) EXPECT_TRUE(p);
  // The next set releases the next inactive page.
  engine::Ref<UIPage> e(AutoPage("e"));
  cache.Set("e", e.Get());
  Tick();
  EXPECT_FALSE(b);
  EXPECT_FALSE(cache.ContainsKey("b"));
  for (const auto& p : {c, d, e}) EXPECT_TRUE(p);
  EXPECT_EQ(cache.Get("c"), c.Get());
}

TEST_F(UICacheTest, MoveToAnotherCacheTakesThePieceWithoutReleasingIt) {
  UICache first(1), second(1);
  Page* a = AutoPage("a", false);
  first.Set("a", a);
  first.MoveToAnotherCache("a", second);
  Tick();
  EXPECT_FALSE(first.ContainsKey("a"));
  // The page is inactive, so an eviction from either cache would have destroyed it; the move has
  // to skip the release.
  EXPECT_EQ(second.Get("a"), a);
  EXPECT_EQ(first.lruCount(), 0);
  EXPECT_EQ(second.lruCount(), 1);
}

}  // namespace
}  // namespace uitest
