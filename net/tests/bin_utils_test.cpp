/*
 * Pins the byte-level helpers of BinUtils to exact bytes: ISO-8859-1 text conversion, hex dumps,
 * big-endian integers, GUID bytes and the millisecond clock. The encoding cases come from one
 * table of UTF-8 inputs with their wire bytes, and one test holds the count, the allocating form
 * and the form that fills a given buffer to the same row. The other tests use literal inputs, keep
 * no state between them, and check the failures at the ends of a range as well as the values.
 */
#include "net/protocol/bin_utils.h"
#include "net/protocol/codec_errors.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cstring>
#include <string>

#include "net/tests/hex.h"

using NetEngine::BinUtils;
using NetEngine::Bytes;
using nettest::Hex;

namespace {

// The wire size is also the expected count: one byte per code point, with 3f standing in for what
// ISO-8859-1 cannot hold.
struct Latin1Case {
  const char* name;
  std::string utf8;
  Bytes wire;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Latin1Case; without it a failure prints the raw bytes of the struct.
void PrintTo(const Latin1Case& c, std::ostream* os) { *os << c.name << " (" << c.wire.size() << " bytes on the wire)"; }

class Latin1Encoding : public ::testing::TestWithParam<Latin1Case> {};

TEST_P(Latin1Encoding, CountMatchesBytesWritten) {
  const Latin1Case& c = GetParam();
  EXPECT_EQ(BinUtils::getByteCount(c.utf8), c.wire.size());
  EXPECT_EQ(BinUtils::toBytes(c.utf8), c.wire);
  // The two spare bytes hold a marker, so a write past the counted length shows up in the last
  // check.
  Bytes into(c.wire.size() + 2, 0xAA);
  EXPECT_EQ(BinUtils::toBytes(c.utf8, into), c.wire.size());
  EXPECT_TRUE(std::equal(c.wire.begin(), c.wire.end(), into.begin()));
  EXPECT_EQ(into[c.wire.size()], 0xAA);
}

// Malformed input differs in how many 3f it gives. A valid start that is cut short collapses to
// one (e2 82 gives 3f), while bytes that can form no valid sequence give one each (c0 af gives 3f
// 3f, ed a0 80 gives three).
INSTANTIATE_TEST_SUITE_P(
    Text, Latin1Encoding,
    ::testing::Values(Latin1Case{"Empty", "", {}}, Latin1Case{"Ascii", "AB", Hex("41 42")},
                      Latin1Case{"EmbeddedNul", std::string("a\0b", 3), Hex("61 00 62")},
                      Latin1Case{"Latin1", "\xC3\xA9", Hex("e9")},            // U+00E9
                      Latin1Case{"LastLatin1", "\xC3\xBF", Hex("ff")},        // U+00FF
                      Latin1Case{"FirstAbove", "\xC4\x80", Hex("3f")},        // U+0100
                      Latin1Case{"Euro", "\xE2\x82\xAC", Hex("3f")},          // U+20AC
                      Latin1Case{"Astral", "\xF0\x9F\x98\x80", Hex("3f")},    // U+1F600
                      Latin1Case{"Mixed", "x\xE2\x82\xAC\xC3\xA9y", Hex("78 3f e9 79")},
                      Latin1Case{"InvalidByte", "\xFF", Hex("3f")},
                      Latin1Case{"StrayContinuation", "\x80" "A", Hex("3f 41")},
                      Latin1Case{"TruncatedAtEnd", "\xE2\x82", Hex("3f")},
                      Latin1Case{"TruncatedBeforeAscii", "\xE2\x82" "A", Hex("3f 41")},
                      Latin1Case{"Overlong", "\xC0\xAF", Hex("3f 3f")},
                      Latin1Case{"OverlongThreeBytes", "\xE0\x80\xAF", Hex("3f 3f 3f")},
                      Latin1Case{"Surrogate", "\xED\xA0\x80", Hex("3f 3f 3f")},
                      Latin1Case{"AboveMaximum", "\xF4\x90\x80\x80", Hex("3f 3f 3f 3f")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Latin1Decoding, EveryByteIsItsCodePointAndRoundTrips) {
  const Bytes all = nettest::Filled(256);
  const std::string text = BinUtils::fromBytes(all);
  EXPECT_EQ(BinUtils::toBytes(text), all);
  // Bytes from 80 up grow to two UTF-8 bytes: e9 becomes c3 a9 and ff becomes c3 bf.
  EXPECT_EQ(BinUtils::fromSpan(Hex("41 e9 ff")), "A\xC3\xA9\xC3\xBF");
  EXPECT_EQ(BinUtils::fromBytes({}), "");
}

TEST(Latin1Encoding, TooSmallDestinationWritesNothing) {
  Bytes into(2, 0xAA);
  // The size is checked before the first write: three bytes are needed, two are there, and both
  // markers survive.
  EXPECT_THROW(BinUtils::toBytes("abc", into), NetEngine::SpanOutOfRange);
  EXPECT_EQ(into, Hex("aa aa"));
  // Three UTF-8 bytes but one ISO-8859-1 byte: fits.
  EXPECT_EQ(BinUtils::toBytes("\xE2\x82\xAC", into), 1u);
}

TEST(HexDump, ThreeBytesPadTheMissingThirteen) {
  // Each missing byte is padded with three spaces, 13 * 3 = 39, and one more replaces the gap
  // after the eighth byte, so the text column stays aligned. Unprintable 00 and 7f show as dots.
  EXPECT_EQ(BinUtils::getHex(Hex("41 00 7f")),
            "\n[0000]  41 00 7f" + std::string(13 * 3, ' ') + " " + "    A..");
}

TEST(HexDump, SixteenBytesEndWithTheColumnAndALineBreak) {
  EXPECT_EQ(BinUtils::getHex(nettest::Filled(16, 0x30)),
            "\n[0000]  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f     01234567 89:;<=>? \n");
}

TEST(HexDump, SecondLineAndRange) {
  EXPECT_EQ(BinUtils::getHex(nettest::Filled(20, 0x30)),
            "\n[0000]  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f     01234567 89:;<=>? \n"
            "[0010]  40 41 42 43" + std::string(12 * 3, ' ') + " " + "    @ABC");
  // The range form numbers from the range's start.
  EXPECT_EQ(BinUtils::getHex(Hex("00 41 42"), 1, 2), "\n[0000]  41 42" + std::string(14 * 3, ' ') + "     AB");
  // Empty input still gives the leading line break, but no offset column.
  EXPECT_EQ(BinUtils::getHex({}), "\n");
  // Start 1 plus count 2 ends at 3, past the two bytes given.
  EXPECT_THROW(BinUtils::getHex(Hex("00 41"), 1, 2), std::out_of_range);
  EXPECT_EQ(BinUtils::getSimpleHex(Hex("0a ff 00")), " 0a ff 00");
}

TEST(BinUtils, BigEndianHelpers) {
  EXPECT_EQ(BinUtils::toByteArray(-2), (std::array<std::uint8_t, 4>{0xff, 0xff, 0xff, 0xfe}));
  const Bytes bytes = Hex("99 01 02 03 04 05 06 07 08");
  // The top bit of 99 makes the result negative; the literal is unsigned, hence the cast.
  EXPECT_EQ(BinUtils::toIntValue(bytes), static_cast<std::int32_t>(0x99010203));
  EXPECT_EQ(BinUtils::toIntValue(bytes, 1), 0x01020304);
  // Offset 5 is the last that fits four bytes into nine; offset 6 would end at 10 and throws.
  EXPECT_EQ(BinUtils::toIntValue(bytes, 5), 0x05060708);
  EXPECT_EQ(BinUtils::toLongValue(bytes, 1), 0x0102030405060708);
  EXPECT_THROW(BinUtils::toIntValue(bytes, 6), std::out_of_range);
  EXPECT_THROW(BinUtils::toIntValue(bytes, 100), std::out_of_range);
  EXPECT_THROW(BinUtils::toLongValue(bytes, 2), std::out_of_range);

  // Comparing the memory rather than the value makes the check independent of the host's own byte
  // order.
  const std::int32_t wire = BinUtils::htoni(0x01020304);
  EXPECT_EQ(std::memcmp(&wire, Hex("01 02 03 04").data(), 4), 0);
  EXPECT_EQ(BinUtils::ntohi(wire), 0x01020304);
  EXPECT_EQ(BinUtils::ntohs(BinUtils::htons(-300)), -300);
  // These two work on 64 bits, unlike their C namesakes: the value does not fit into 32.
  EXPECT_EQ(BinUtils::ntohl(BinUtils::htonl(-5'000'000'000)), -5'000'000'000);
  const std::int16_t s = BinUtils::htons(0x0102);
  EXPECT_EQ(std::memcmp(&s, Hex("01 02").data(), 2), 0);
}

TEST(BinUtils, GuidBytesAreRandomVersionFour) {
  const auto a = BinUtils::getGuidArray();
  const auto b = BinUtils::getGuidArray();
  EXPECT_NE(a, b);
  // The version sits in the high half of byte 7, not byte 6, because this layout stores the third
  // group low byte first. The top two bits of byte 8 are the variant, binary 10.
  EXPECT_EQ(a[7] >> 4, 4);
  EXPECT_EQ(a[8] >> 6, 2);
}

TEST(BinUtils, UnixTimeNowIsTruncatedMilliseconds) {
  using namespace std::chrono;
  // Both bounds are truncated in the same way as the value under test, so a result rounded up
  // could land above the later bound.
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t now = BinUtils::UnixTimeNow();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

}  // namespace
