/*
 * Pins down the edge cases of two base helpers: float to integer conversions that clamp instead of
 * overflowing, and a map that iterates in insertion order. The conversions are checked at and
 * beyond the integer limits and at halves, the map through replacing, removing and adding again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/saturate.h"

namespace engine {
namespace {

TEST(SaturateTest, FloatToInt32) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    // `cast` drops the fraction towards zero and `round` takes halves to the even neighbour: 2.5
    // gives 2 both ways, while 3.5 gives 3 and 4. NaN gives 0. 2147483648 is one above the int32
    // maximum and clamps, while -2147483648 is exactly the minimum.
    int32_t cast, round;
  } cases[] = {
      {std::nanf(""), 0, 0},  {inf, kMax, kMax},     {-inf, kMin, kMin},   {1e10f, kMax, kMax},
      {-1e10f, kMin, kMin},   {2147483648.0f, kMax, kMax}, {-2147483648.0f, kMin, kMin},
      {1.9f, 1, 2},           {-1.9f, -1, -2},       {2.5f, 2, 2},         {3.5f, 3, 4},
      {-2.5f, -2, -2},        {0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaturatingCast<int32_t>(c.in), c.cast) << c.in;
    EXPECT_EQ(RoundToInt(c.in), c.round) << c.in;
  }
}

TEST(SaturateTest, OtherWidths) {
  EXPECT_EQ(SaturatingCast<uint8_t>(300.0f), 255);
  EXPECT_EQ(SaturatingCast<uint8_t>(-5.0f), 0);
  EXPECT_EQ(SaturatingCast<int16_t>(-40000.0), -32768);
  EXPECT_EQ(SaturatingCast<int64_t>(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SaturatingCast<uint64_t>(-1.0), 0u);
  // Here halves go away from zero, so -2.5 gives -3 where RoundToInt gives -2.
  EXPECT_EQ(SaturatingRoundAwayFromZero<int32_t>(-2.5), -3);
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(CeilToInt(0.1f), 1);
  EXPECT_EQ(FloorToInt(std::nanf("")), 0);
}

TEST(OrderedMapTest, KeepsInsertionOrder) {
  OrderedMap<std::string, int> m;
  m.Set("c", 1);
  m.Set("a", 2);
  m["b"] = 3;
  m.Set("c", 10);  // replaced in place
  EXPECT_EQ(m.Keys(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(m.Values(), (std::vector<int>{10, 2, 3}));
  EXPECT_TRUE(m.Remove("c"));
  EXPECT_FALSE(m.Remove("c"));
  m.Set("c", 4);  // comes back at the end
  std::string order;
  for (auto& [k, v] : m) order += k + std::to_string(v);
  EXPECT_EQ(order, "a2b3c4");
  // Removing "c" moved the later keys forward, so "b" went from place 2 to place 1, and adding "c"
  // again did not push it back.
  EXPECT_EQ(m.IndexOf("b"), 1);
  EXPECT_EQ(m.IndexOf("zz"), -1);
  EXPECT_EQ(m.At("b"), 3);
  EXPECT_THROW(m.At("zz"), KeyNotFoundError);
  EXPECT_THROW(m.Add("a", 1), ArgumentError);
  EXPECT_FALSE(m.TryAdd("a", 1));
  int out = 0;
  EXPECT_TRUE(m.TryGetValue("c", out));
  EXPECT_EQ(out, 4);
  m.Clear();
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.Find("a"), nullptr);
}

TEST(OrderedMapTest, RemoveKeepsLookupsRight) {
  OrderedMap<int, int> m;
  for (int i = 0; i < 10; ++i) m.Set(i, i * i);
  // Taking out the first and a middle key moves the keys behind them to new places. Each remaining
  // key must still find its own square, so a lookup that used an old place would show up here.
  m.Remove(0);
  m.Remove(5);
  for (int i = 1; i < 10; ++i) {
    if (i == 5) continue;
    ASSERT_NE(m.Find(i), nullptr) << i;
    EXPECT_EQ(*m.Find(i), i * i);
  }
  EXPECT_EQ(m.Count(), 8);
}

}  // namespace
}  // namespace engine
