/*
 * Pins how boot::text decodes bytes to UTF-8, encodes UTF-8 text into other encodings and finds an
 * encoding by name. Bad input does not throw: decoding puts U+FFFD in its place, encoding writes
 * '?' for a character the target lacks, and an unknown name gives nullopt.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boot/data/text_encoding.h"

namespace {

using boot::text::Decode;
using boot::text::Encoding;
using boot::text::FindEncoding;
using Bytes = std::vector<std::uint8_t>;

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

// A maximal part is the longest run that could still begin a valid character. E2 82 before 41 is
// one such run and gives one replacement, but C0 can never start a character, so C0 80 gives two.
TEST(TextEncodingTest, MalformedUtf8BecomesOneReplacementPerMaximalPart) {
  struct Case {
    const char* name;
    Bytes in;
    std::string out;
  };
  const Case cases[] = {
      {"valid mix", {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"overlong", {0xC0, 0x80}, kR + kR},
      {"surrogate", {0xED, 0xA0, 0x80}, kR + kR + kR},
      {"cut three-byte", {0xE2, 0x82, 0x41}, kR + "A"},
      {"cut at the end", {0x41, 0xF0, 0x9F, 0x98}, "A" + kR},
      {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, kR + kR + kR + kR},
      {"lone continuation", {0x80, 0x41}, kR + "A"},
      {"byte-order mark kept", {0xEF, 0xBB, 0xBF, 0x41}, "\xEF\xBB\xBF" "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.in, Encoding::Utf8), c.out) << c.name;
}

TEST(TextEncodingTest, MalformedUtf16And32AreReplaced) {
  EXPECT_EQ(Decode(Bytes{0x00, 0xD8, 0x41, 0x00}, Encoding::Utf16LE), kR + "A");  // high surrogate alone
  EXPECT_EQ(Decode(Bytes{0x00, 0xDC}, Encoding::Utf16LE), kR);                    // low surrogate alone
  EXPECT_EQ(Decode(Bytes{0x41, 0x00, 0x42}, Encoding::Utf16LE), "A" + kR);        // odd length
  EXPECT_EQ(Decode(Bytes{0x00, 0x00, 0x11, 0x00}, Encoding::Utf32LE), kR);        // past U+10FFFF
  // The first four bytes are a whole unit, 'A'; the fifth is left over and becomes one
  // replacement.
  EXPECT_EQ(Decode(Bytes{0x00, 0x00, 0x00, 0x41, 0x00}, Encoding::Utf32BE), "A" + kR);
}

TEST(TextEncodingTest, NamesIgnoreLetterCase) {
  EXPECT_EQ(FindEncoding("UTF-8"), Encoding::Utf8);
  EXPECT_EQ(FindEncoding("Unicode"), Encoding::Utf16LE);
  EXPECT_EQ(FindEncoding("unicodeFFFE"), Encoding::Utf16BE);
  EXPECT_EQ(FindEncoding("Latin1"), Encoding::Latin1);
  EXPECT_EQ(FindEncoding("ASCII"), Encoding::Ascii);
  EXPECT_EQ(FindEncoding("utf-7"), std::nullopt);
  EXPECT_EQ(FindEncoding(""), std::nullopt);
}

}  // namespace

TEST(TextEncodingEncodeTest, EncodesUtf8TextIntoEachEncoding) {
  using boot::text::Encoding;
  using Bytes = std::vector<std::uint8_t>;
  const std::string text = "A\xC3\xA9\xF0\x9F\x98\x80";  // A, e-acute, an emoji
  EXPECT_EQ(boot::text::Encode(text, Encoding::Utf8), Bytes(text.begin(), text.end()));
  // Replacement goes by character, not by byte: the four bytes of the emoji give a single '?'.
  EXPECT_EQ(boot::text::Encode(text, Encoding::Latin1), (Bytes{'A', 0xE9, '?'}));
  EXPECT_EQ(boot::text::Encode(text, Encoding::Ascii), (Bytes{'A', '?', '?'}));
  // The emoji is U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits 0x3D give D83D and
  // lower ten bits 0x200 give DE00, each stored low byte first.
  EXPECT_EQ(boot::text::Encode(text, Encoding::Utf16LE), (Bytes{'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(boot::text::Encode("A", Encoding::Utf32BE), (Bytes{0, 0, 0, 'A'}));
  for (Encoding e : {Encoding::Utf16BE, Encoding::Utf32LE}) {
    EXPECT_EQ(boot::text::Decode(boot::text::Encode(text, e), e), text);
  }
}
