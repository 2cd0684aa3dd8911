#include "logging/errors/collector_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using log_collector_detail::NewLogId;
using log_collector_detail::TextHash;
using log_collector_detail::Utf16Units;

TEST(CollectorTextTest, HashOfAbcIsTheKnownValue) { EXPECT_EQ(TextHash("abc"), 1099313834); }

TEST(CollectorTextTest, HashStopsAtTheFirstZeroUnit) {
  EXPECT_EQ(TextHash(std::string("ab\0cd", 5)), TextHash("ab"));
  EXPECT_EQ(TextHash(std::string("\0x", 2)), TextHash(""));
}

TEST(CollectorTextTest, HashDependsOnOrderAndPosition) {
  EXPECT_NE(TextHash("ab"), TextHash("ba"));
  EXPECT_NE(TextHash("a"), TextHash(""));
  EXPECT_NE(TextHash("NullReferenceException: x"), TextHash("NullReferenceException: y"));
}

TEST(CollectorTextTest, HashRunsOverUtf16UnitsNotBytes) {
  // Same units from different UTF-8 spellings would be impossible; instead compare
  // against a plain walk over the expected UTF-16 units.
  auto reference = [](const std::u16string& units) {
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
      (i % 2 == 0 ? h1 : h2) = ((i % 2 == 0 ? h1 : h2) * 33u) ^ units[i];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
  };
  EXPECT_EQ(TextHash("\xC3\xA9t\xC3\xA9"), reference(u"\u00e9t\u00e9"));
  EXPECT_EQ(TextHash("x\xF0\x9F\x98\x80y"), reference(u"x\U0001F600y"));
  EXPECT_EQ(TextHash("\xE4\xB8\xAD"), reference(u"\u4e2d"));
}

TEST(CollectorTextTest, Utf16UnitsOfUtf8) {
  struct Case {
    std::string utf8;
    std::u16string units;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},                  // not a lead byte
      {"\xC3", u"\uFFFD"},                          // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // a surrogate written as UTF-8
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16Units(c.utf8), c.units) << c.utf8;
}

TEST(CollectorTextTest, LogIdsAreGroupedLowercaseHexAndFresh) {
  auto well_formed = [](const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      const char c = id[i];
      if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
  };
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = NewLogId();
    EXPECT_TRUE(well_formed(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
