#include <gtest/gtest.h>

#include "boot/data/memory_cache.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using MemoryCacheTest = engine::testing::EngineFixture;

TEST_F(MemoryCacheTest, SetGetAndDefaults) {
  EXPECT_FALSE(MemoryCache::Contains("k"));
  EXPECT_EQ(MemoryCache::Get("k", engine::Value("fallback")), engine::Value("fallback"));
  MemoryCache::Set("k", engine::Value(int64_t{5}));
  EXPECT_TRUE(MemoryCache::Contains("k"));
  EXPECT_EQ(MemoryCache::Get("k", engine::Value()), engine::Value(int64_t{5}));
  MemoryCache::Set("k", engine::Value("replaced"));
  EXPECT_EQ(MemoryCache::Get("k").ToString(), "replaced");
  MemoryCache::Set("null", engine::Value());
  EXPECT_TRUE(MemoryCache::Contains("null"));
  EXPECT_TRUE(MemoryCache::Get("null", engine::Value(1)).IsNull());
}

TEST_F(MemoryCacheTest, Booleans) {
  EXPECT_TRUE(MemoryCache::GetBoolean("flag", true));
  EXPECT_FALSE(MemoryCache::GetBoolean("flag", false));
  MemoryCache::SetBoolean("flag", true);
  EXPECT_TRUE(MemoryCache::GetBoolean("flag", false));
  MemoryCache::Set("flag", engine::Value("yes"));
  EXPECT_THROW(MemoryCache::GetBoolean("flag", false), engine::InvalidCastError);
  MemoryCache::Set("flag", engine::Value(1));
  EXPECT_THROW(MemoryCache::GetBoolean("flag", false), engine::InvalidCastError);
}

TEST_F(MemoryCacheTest, EachEngineStartsEmpty) {
  // Runs after the tests above in the same process: nothing of theirs is left.
  EXPECT_FALSE(MemoryCache::Contains("k"));
  EXPECT_FALSE(MemoryCache::Contains("flag"));
  MemoryCache::Set("k", engine::Value(1));
}

}  // namespace
