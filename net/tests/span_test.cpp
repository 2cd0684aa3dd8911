/*
 * Checks the span reader, the span writer and the host-order converter against bytes written out
 * in hex. SpanReader and SpanWriter each take a byte order and move a position forward as they go,
 * so the calls in a test depend on the order of the calls before them. A call that does not fit
 * throws SpanOutOfRange and leaves the position where it was, which later calls in the same test
 * rely on. BitConverterSpan keeps no position: it works at the start of the span it is given,
 * reports a failed write by returning false and a failed read by throwing.
 */
#include <gtest/gtest.h>

#include "net/protocol/bit_converter_span.h"
#include "net/protocol/span_reader.h"
#include "net/protocol/span_writer.h"
#include "net/tests/hex.h"

using namespace NetEngine;
using nettest::Hex;

namespace {

TEST(SpanReader, ReadsBigAndLittleEndian) {
  const Bytes bytes = Hex("ff fe 01 02 03 04 80 00 00 00 00 00 00 01 7f");
  SpanReader big(bytes, false);
  // ff fe read high byte first is 0xfffe, which is -2 as a signed 16-bit value; the little-endian
  // reader below turns the same two bytes into 0xfeff.
  EXPECT_EQ(big.ReadInt16(), -2);
  EXPECT_EQ(big.ReadInt32(), 0x01020304);
  EXPECT_EQ(big.ReadInt64(), std::numeric_limits<std::int64_t>::min() + 1);
  EXPECT_EQ(big.ReadByte(), 0x7f);
  EXPECT_EQ(big.Position(), bytes.size());
  EXPECT_EQ(big.RemainSize(), 0u);

  SpanReader little(bytes, true);
  EXPECT_EQ(little.ReadInt16(), static_cast<std::int16_t>(0xfeff));
  EXPECT_EQ(little.ReadInt32(), 0x04030201);
  // Without a second argument the reader takes the byte order of the host, so the expected value
  // is worked out and not fixed.
  EXPECT_TRUE(SpanReader(bytes).isLittleEndian() == (std::endian::native == std::endian::little));
}

TEST(SpanReader, ViewsAndCopies) {
  const Bytes bytes = Hex("01 02 03 04 05");
  SpanReader reader(bytes, false);
  const ByteSpan view = reader.ReadSpan(2);
  EXPECT_EQ(view.data(), bytes.data());  // no copy
  // GetRemainBytes only looks: the position stays at 2. ReadRemainBytes returns the same three
  // bytes but moves to the end, so a second call gives an empty result and no error.
  EXPECT_EQ(reader.GetRemainBytes(), Hex("03 04 05"));
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_EQ(reader.ReadRemainBytes(), Hex("03 04 05"));
  EXPECT_EQ(reader.Position(), 5u);
  EXPECT_EQ(reader.ReadRemainBytes(), Bytes{});
  EXPECT_EQ(reader.ReadSpan(0).size(), 0u);
}

TEST(SpanReader, ReadingPastTheEndThrowsAndKeepsThePosition) {
  const Bytes bytes = Hex("01 02 03 04 05");
  SpanReader reader(bytes, false);
  reader.ReadInt16();
  // Three of the five bytes are left, one too few for an int32.
  EXPECT_THROW(reader.ReadInt32(), SpanOutOfRange);
  EXPECT_THROW(reader.ReadInt64(), SpanOutOfRange);
  EXPECT_THROW(reader.ReadSpan(4), SpanOutOfRange);
  EXPECT_THROW(reader.ReadSpan(-1), SpanOutOfRange);
  // Adding the position 2 to this length would overflow a signed 64-bit sum, so the length must be
  // refused without such a wrap.
  EXPECT_THROW(reader.ReadSpan(std::numeric_limits<std::int64_t>::max()), SpanOutOfRange);
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_EQ(reader.ReadSpan(3).size(), 3u);
  EXPECT_THROW(reader.ReadByte(), SpanOutOfRange);
}

TEST(SpanWriter, WritesBothOrdersAndRefusesOverflow) {
  // The 15 bytes are exactly 2 + 4 + 8 + 1, so one more byte has to be refused.
  Bytes buffer(15, 0xAA);
  SpanWriter big(buffer, false);
  big.WriteInt16(-2);
  big.WriteInt32(0x01020304);
  big.WriteInt64(1);
  big.WriteByte(0x7f);
  EXPECT_EQ(buffer, Hex("ff fe 01 02 03 04 00 00 00 00 00 00 00 01 7f"));
  EXPECT_THROW(big.WriteByte(0), SpanOutOfRange);

  Bytes small(6, 0xAA);
  SpanWriter little(small, true);
  little.WriteInt32(0x01020304);
  EXPECT_THROW(little.WriteInt32(5), SpanOutOfRange);
  EXPECT_THROW(little.WriteBytes(Hex("01 02 03")), SpanOutOfRange);
  EXPECT_EQ(little.Position(), 4u);
  // The two refused writes used up nothing, so the last two bytes can still be filled.
  little.WriteBytes(Hex("09 08"));
  EXPECT_EQ(small, Hex("04 03 02 01 09 08"));
}

TEST(BitConverterSpan, WritesHostOrderOnlyWhenItFits) {
  Bytes buffer(8, 0xAA);
  const MutableByteSpan three(buffer.data(), 3);
  EXPECT_FALSE(BitConverterSpan::TryWriteBytes(three, std::int32_t{1}));
  EXPECT_FALSE(BitConverterSpan::TryWriteBytes(three, std::uint32_t{1}));
  EXPECT_FALSE(BitConverterSpan::TryWriteBytes(three, std::int64_t{1}));
  EXPECT_FALSE(BitConverterSpan::TryWriteBytes(MutableByteSpan(buffer.data(), 1), std::int16_t{1}));
  EXPECT_FALSE(BitConverterSpan::TryWriteBytes(MutableByteSpan(buffer.data(), 1), std::uint16_t{1}));
  // The 0xAA fill shows that a refused write changes no byte, not even the part that would have
  // fitted.
  EXPECT_EQ(buffer, Bytes(8, 0xAA));

  EXPECT_TRUE(BitConverterSpan::TryWriteBytes(buffer, std::int64_t{-3}));
  EXPECT_EQ(BitConverterSpan::ToInt64(buffer), -3);
  EXPECT_TRUE(BitConverterSpan::TryWriteBytes(buffer, std::uint16_t{0xBEEF}));
  // ToInt16 returns a signed value, and 0xBEEF has its top bit set, so without the cast the
  // comparison would be with a negative number.
  EXPECT_EQ(static_cast<std::uint16_t>(BitConverterSpan::ToInt16(buffer)), 0xBEEF);
  EXPECT_TRUE(BitConverterSpan::TryWriteBytes(buffer, std::int32_t{-70000}));
  EXPECT_EQ(BitConverterSpan::ToInt32(buffer), -70000);

  EXPECT_THROW(BitConverterSpan::ToInt16(ByteSpan(buffer.data(), 1)), BitConverterSpan::IndexOutOfRange);
  EXPECT_THROW(BitConverterSpan::ToInt32(ByteSpan(buffer.data(), 3)), BitConverterSpan::IndexOutOfRange);
  EXPECT_THROW(BitConverterSpan::ToInt64(ByteSpan(buffer.data(), 7)), BitConverterSpan::IndexOutOfRange);
}

}  // namespace
