// The hand-matched tag patterns against the regular expressions they stand
// for, on texts built from the characters that matter to them.
#include "ui/widgets/text/tag_patterns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace LanternbrookUI::text {
namespace {

// Puts a whole match into one string, so that a single comparison covers all fields and a failure
// prints both sides. The value and terminator offsets are shown only when their flags are set,
// since they mean nothing otherwise.
std::string Describe(const TagMatch& m) {
  return std::to_string(m.begin) + "-" + std::to_string(m.end) + (m.end_tag ? " end " : " open ") +
         std::to_string(m.name_begin) + "-" + std::to_string(m.name_end) + " value " +
         (m.has_value ? std::to_string(m.value_begin) + "-" + std::to_string(m.value_end) : "none") + " term " +
         (m.has_terminator ? std::to_string(m.terminator) : "none");
}

void ExpectSame(const std::string& text, size_t from) {
  // Both modes are tried: opening tags only, and opening or end tags.
  for (bool or_end : {false, true}) {
    TagMatch fast, reference;
    const bool a = FindTag(text, from, or_end, fast);
    const bool b = FindTagByPattern(text, from, or_end, reference);
    ASSERT_EQ(a, b) << text << " from " << from << " or_end " << or_end;
    // The fields are compared only after a match.
    if (a) {
      ASSERT_EQ(Describe(fast), Describe(reference)) << text << " from " << from << " or_end " << or_end;
    }
  }
  size_t nb1 = 0, ne1 = 0, e1 = 0, nb2 = 0, ne2 = 0, e2 = 0;
  const bool a = MatchParamName(text, from, nb1, ne1, e1);
  const bool b = MatchParamNameByPattern(text, from, nb2, ne2, e2);
  ASSERT_EQ(a, b) << text << " param at " << from;
  if (a) {
    ASSERT_EQ(nb1, nb2) << text;
    ASSERT_EQ(ne1, ne2) << text;
    ASSERT_EQ(e1, e2) << text;
  }
}

TEST(TagPatternsTest, HandMatchingAgreesWithThePatterns) {
  const std::vector<std::string> cases = {
      "<A>", "<A/>", "<A=x/>", "<A=x y>", "<A=>x>", "<A=\n>", "<A=x\n/>", "<A", "<A=", "< A>", "</A>", "</A",
      "</A b>", "<A_1 k=v>", "<\xC3\xA9t\xC3\xA9>", "<a\xC3\xA9>", "<a\xE2\x80\x8B>", "</\xC3\xA9>", "<A=\xE4\xBD\xA0/>",
      "x<<A>", "<=A>", "<A==>", "<A=/ >", "<A=//>", "  k=v", " k=", " \xC3\xA9=1", " k\xC3\xA9=1", "k=v", " =v",
      "<A\xCC\x81>",  // a name with a combining mark
      "<A\xEF\xBC\xBF>",  // fullwidth low line: connector punctuation
      "<A\xE2\x85\xA0>",  // Roman numeral one: a number, not a decimal digit
  };
  for (const auto& c : cases) {
    // Runs up to and including the end of the text, where nothing is left to match.
    for (size_t from = 0; from <= c.size(); ++from) {
      // UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte
      // 0xC3 gives 0xC0.
      if (from < c.size() && (static_cast<unsigned char>(c[from]) & 0xC0) == 0x80) continue;  // inside a character
      ExpectSame(c, from);
    }
  }
  // Random texts over the characters that matter.
  const std::vector<std::string> alphabet = {"<", ">", "/", "=", " ", "\"", "\n", "\r", "a", "B", "_", "1",
                                             "\xC3\xA9", "\xE4\xBD\xA0", "\xCC\x81", "\xF0\x9F\x98\x80", "%", "\t"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Between 0 and 23 pieces; the empty text is among them.
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    ExpectSame(text, 0);
    // A modulo by zero is avoided for the empty text. The loop below then moves the start forward
    // to the next character boundary, possibly to the end.
    size_t from = text.empty() ? 0 : rng() % text.size();
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    ExpectSame(text, from);
  }
}

}  // namespace
}  // namespace LanternbrookUI::text
