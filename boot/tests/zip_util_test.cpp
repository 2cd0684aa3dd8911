/*
 * Checks that ZipUtil packs bytes into a zip and unpacks both zip and gzip input, up to a limit on
 * output size. The helpers build the input with zlib and libzip, or byte by byte where an archive
 * has to lie about its sizes. Bad data must end in InvalidDataError, not in partial output. The
 * output limit is static state shared by the tests, so the fixture puts it back after each one.
 */
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boot/data/data_errors.h"
#include "boot/data/zip_util.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A gzip stream of `data`; `file_name` set makes the header carry the FNAME flag.
Bytes Gzip(const Bytes& data, const char* file_name = nullptr) {
  z_stream zs{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // zlib keeps only a pointer to this header, so it must live until deflate has written it.
  gz_header header{};
  if (file_name) {
    header.name = reinterpret_cast<Bytef*>(const_cast<char*>(file_name));
    deflateSetHeader(&zs, &header);
  }
  // deflate is called once with Z_FINISH, so the whole stream must fit into this buffer; otherwise
  // the call would not return Z_STREAM_END.
  Bytes out(deflateBound(&zs, data.size()) + 64);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A zip archive of the named entries, in order.
Bytes Zip(const std::vector<std::pair<std::string, Bytes>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &err);
  // Closing the archive gives up its reference to the sink. This extra one keeps the sink readable
  // afterwards and is released by zip_source_free at the end.
  zip_source_keep(sink);
  zip_t* za = zip_open_from_source(sink, ZIP_TRUNCATE, &err);
  for (const auto& [name, data] : entries) {
    // The source refers to the caller's bytes without copying them, so the entries must stay alive
    // until zip_close, which does the actual packing.
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_file_add(za, name.c_str(), s, 0);
  }
  EXPECT_EQ(zip_close(za), 0);
  zip_stat_t st;
  zip_source_stat(sink, &st);
  Bytes out(st.size);
  zip_source_open(sink);
  zip_source_read(sink, out.data(), out.size());
  zip_source_close(sink);
  zip_source_free(sink);
  return out;
}

// A stored one-entry archive of "abc" whose central directory claims (through its
// 64-bit size record) `claimed` bytes packed into `claimed_packed` bytes.
Bytes ZipClaiming(std::uint64_t claimed, std::uint64_t claimed_packed) {
  Bytes z;
  // Appends a number low byte first, as zip needs it: put(0x0102, 2) adds 02 and then 01.
  auto put = [&](std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) z.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3));
  put(0x04034b50, 4), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(crc, 4);
  put(3, 4), put(3, 4), put(1, 2), put(0, 2), z.push_back('x');
  z.insert(z.end(), {'a', 'b', 'c'});
  // The end record needs this offset. It is 34: a 30-byte local header, one byte of name and three
  // of data.
  const std::size_t central = z.size();
  put(0x02014b50, 4), put(45, 2), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(crc, 4);
  // 0xFFFFFFFF in both 32-bit size fields sends the reader to the 64-bit record. The 20 is that
  // record's length: 2 + 2 + 8 + 8.
  put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(1, 2), put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4);
  put(0, 4), z.push_back('x');
  // The order is fixed by the format: unpacked size first, then packed size.
  put(0x0001, 2), put(16, 2), put(claimed, 8), put(claimed_packed, 8);
  const std::size_t central_size = z.size() - central;
  put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(central_size, 4), put(central, 4), put(0, 2);
  return z;
}

// Gives the same noise-like bytes on every run, which hardly compress. The bytes come from bits 16
// to 23 because the low bits of such a generator repeat after short cycles.
Bytes Pattern(size_t n) {
  Bytes b(n);
  std::uint32_t x = 12345;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

class ZipUtilTest : public ::testing::Test {
 protected:
  // Without this a small or lifted limit from one test would carry over into the next.
  void TearDown() override { ZipUtil::SetMaxOutputBytes(ZipUtil::kDefaultMaxOutputBytes); }
};

TEST_F(ZipUtilTest, CompressRoundTripsEverySize) {
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"one byte", {0x2A}},
      {"text", ToBytes("hello hello hello hello")},
      {"past the copy buffer", Pattern(ZipUtil::BUFF_SIZE + 777)},
  };
  for (const auto& [name, data] : cases) {
    auto packed = ZipUtil::Compress(data);
    ASSERT_TRUE(packed.has_value()) << name;
    EXPECT_EQ(ZipUtil::Decompress(*packed), data) << name;
  }
}

TEST_F(ZipUtilTest, CompressMakesOneDeflatedEntryWithAnEmptyName) {
  const Bytes data = ToBytes(std::string(1000, 'a'));
  auto packed = ZipUtil::Compress(data);
  ASSERT_TRUE(packed.has_value());
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(packed->data(), packed->size(), 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  ASSERT_EQ(zip_get_num_entries(za, 0), 1);
  zip_stat_t st;
  ASSERT_EQ(zip_stat_index(za, 0, 0, &st), 0);
  EXPECT_STREQ(st.name, "");
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  EXPECT_EQ(st.size, data.size());
  // Shows that the data was really squeezed, not just marked as deflated.
  EXPECT_LT(st.comp_size, 100u);
  // Discarding closes the archive without writing and also frees the source it was opened from.
  zip_discard(za);
}

TEST_F(ZipUtilTest, GzipWithoutHeaderFlagsIsRead) {
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"text", ToBytes("gzip payload")},
      {"large", Pattern(3 * ZipUtil::BUFF_SIZE / 2)},
  };
  for (const auto& [name, data] : cases) {
    const Bytes gz = Gzip(data);
    // Byte 3 holds the gzip header flags. It must be zero here, as a gzip stream with a flag set
    // is not taken for gzip.
    ASSERT_EQ(gz[3], 0x00) << name;
    EXPECT_EQ(ZipUtil::Decompress(gz), data) << name;
  }
}

// The reader must go on after the first member ends; stopping there would give just "first,".
TEST_F(ZipUtilTest, ConcatenatedGzipMembersAreOneStream) {
  Bytes both = Gzip(ToBytes("first,"));
  const Bytes second = Gzip(ToBytes("second"));
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(ZipUtil::Decompress(both), ToBytes("first,second"));
}

// The file name sets a flag, so byte 3 is no longer zero. The input then goes to the zip reader,
// which finds no archive in it.
TEST_F(ZipUtilTest, GzipWithAHeaderFlagIsReadAsZipAndFails) {
  const Bytes gz = Gzip(ToBytes("named"), "payload.txt");
  ASSERT_EQ(gz[3], 0x08);
  EXPECT_THROW(ZipUtil::Decompress(gz), boot::InvalidDataError);
}

// "b.txt" is stored first and comes out first, so names neither sort the entries nor appear in the
// output.
TEST_F(ZipUtilTest, ZipEntriesAreJoinedInArchiveOrder) {
  const Bytes zip = Zip({{"b.txt", ToBytes("first ")}, {"a.txt", ToBytes("second")}});
  EXPECT_EQ(ZipUtil::Decompress(zip), ToBytes("first second"));
}

TEST_F(ZipUtilTest, MalformedInputFails) {
  Bytes gz = Gzip(Pattern(5000));
  Bytes truncated_gzip(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2));
  Bytes corrupt_gzip = gz;
  // The bytes changed lie behind the ten-byte header, so the input still passes for gzip and fails
  // only while being unpacked.
  corrupt_gzip[12] ^= 0xFF;
  corrupt_gzip[13] ^= 0xFF;
  Bytes zip = Zip({{"x", Pattern(5000)}});
  // Ten bytes less cuts into the 22-byte record at the end, which a zip reader needs to find the
  // entries.
  Bytes truncated_zip(zip.begin(), zip.begin() + static_cast<long>(zip.size() - 10));
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"three bytes", {0x1F, 0x8B, 0x08}},
      {"text", ToBytes("not compressed at all")},
      {"truncated gzip", truncated_gzip},
      {"corrupt gzip", corrupt_gzip},
      {"truncated zip", truncated_zip},
  };
  for (const auto& [name, data] : cases) EXPECT_THROW(ZipUtil::Decompress(data), boot::InvalidDataError) << name;
}

// The limit is inclusive and covers the joined output: two entries of 40 KiB each fit alone but
// make 80 KiB against a limit of 64 KiB.
TEST_F(ZipUtilTest, OutputPastTheCapIsAnError) {
  ZipUtil::SetMaxOutputBytes(64 * 1024);
  const Bytes big(64 * 1024 + 1, 0);  // squeezes to a few hundred bytes
  const Bytes at_cap(64 * 1024, 0);
  const Bytes two_halves = Zip({{"a", Bytes(40 * 1024, 0)}, {"b", Bytes(40 * 1024, 0)}});
  EXPECT_THROW(ZipUtil::Decompress(Gzip(big)), boot::InvalidDataError);
  EXPECT_THROW(ZipUtil::Decompress(*ZipUtil::Compress(big)), boot::InvalidDataError);
  EXPECT_THROW(ZipUtil::Decompress(two_halves), boot::InvalidDataError);
  EXPECT_EQ(ZipUtil::Decompress(Gzip(at_cap)).size(), at_cap.size());
  EXPECT_EQ(ZipUtil::Decompress(*ZipUtil::Compress(at_cap)).size(), at_cap.size());
}

TEST_F(ZipUtilTest, SizesClaimedByAZipHeaderReserveNoMoreThanTheInputCanHold) {
  // Even with the cap lifted, a tiny archive that claims an exabyte must fail as bad data,
  // not by asking for the claimed memory up front.
  ZipUtil::SetMaxOutputBytes(SIZE_MAX);
  // The archive is only 123 bytes long, so neither packed size can be true. One is below the
  // claimed output and one above it, and both must fail.
  for (const auto& [claimed, packed] : {std::pair{std::uint64_t{1} << 60, std::uint64_t{1} << 50},
                                        std::pair{std::uint64_t{1} << 60, std::uint64_t{1} << 62}}) {
    EXPECT_THROW(ZipUtil::Decompress(ZipClaiming(claimed, packed)), boot::InvalidDataError) << packed;
  }
  ZipUtil::SetMaxOutputBytes(ZipUtil::kDefaultMaxOutputBytes);
  EXPECT_THROW(ZipUtil::Decompress(ZipClaiming(std::uint64_t{1} << 60, 3)), boot::InvalidDataError);  // over the cap
}

// "utf-16" and "utf-32" without a byte-order mark are read low byte first; big-endian has to be
// named. Bytes that do not fit turn into U+FFFD in UTF-8 and '?' in ASCII.
TEST_F(ZipUtilTest, DecompressToStringDecodesTheNamedEncoding) {
  struct Case {
    const char* encoding;
    Bytes data;
    std::string expected;
  };
  const Case cases[] = {
      {"utf-8", ToBytes("h\xC3\xA9llo"), "h\xC3\xA9llo"},
      {"UTF-8", {0x61, 0xFF, 0x62}, "a\xEF\xBF\xBD" "b"},
      {"utf-16", {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, "A\xF0\x9F\x98\x80"},
      {"utf-16BE", {0x00, 0x41, 0x00, 0xE9}, "A\xC3\xA9"},
      {"us-ascii", {0x41, 0xE9}, "A?"},
      {"iso-8859-1", {0x41, 0xE9}, "A\xC3\xA9"},
      {"utf-32", {0x00, 0xF6, 0x01, 0x00}, "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZipUtil::DecompressToString(Gzip(c.data), c.encoding), c.expected) << c.encoding;
  }
  EXPECT_THROW(ZipUtil::DecompressToString(Gzip(ToBytes("x")), "klingon"), engine::ArgumentError);
}

using ZipUtilClockTest = engine::testing::EngineFixture;

TEST_F(ZipUtilClockTest, TheEntryIsStampedWithTheLocalTime) {
  using namespace std::chrono;
  engine::Clock::SetUtcOffset(hours(2));
  // The stamp must show this 13:45 as it stands, not moved by the two-hour offset.
  engine::Clock::SetNow(sys_days{year{2024} / 3 / 5} + hours(13) + minutes(45) + seconds(31));
  auto packed = ZipUtil::Compress(Bytes{1, 2, 3});
  ASSERT_TRUE(packed.has_value());
  const Bytes& z = *packed;
  ASSERT_GT(z.size(), 14u);
  const unsigned time = z[10] | (z[11] << 8), date = z[12] | (z[13] << 8);  // local file header
  // The year counts from 1980, so 2024 is stored as 44, above four bits of month and five of day.
  EXPECT_EQ(date, (44u << 9) | (3u << 5) | 5u);
  // Seconds are stored in steps of two, so 31 becomes 15 and the odd second is lost.
  EXPECT_EQ(time, (13u << 11) | (45u << 5) | 15u);
}

}  // namespace
