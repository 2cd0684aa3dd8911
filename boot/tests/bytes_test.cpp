#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "boot/data/bytes_helper.h"
#include "boot/storage/storage_manager.h"
#include "platform/engine/base/errors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Corvid::BytesHelper;

TEST(BytesHelperTest, StoresLeastSignificantFirstAtAnyOffset) {
  struct Case {
    const char* name;
    void (*store)(Bytes&, int);
    int offset;
    Bytes expected;  // the whole 10-byte array after the store
  };
  const Case cases[] = {
      {"int64", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int64_t{0x0102030405060708}); }, 1,
       {0, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"int32 -2", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int32_t{-2}); }, 3,
       {0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
      {"uint32", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::uint32_t{0xA1B2C3D4}); }, 6,
       {0, 0, 0, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}},
      {"float 1", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, 1.0f); }, 0, {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0}},
      {"double -2", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, -2.0); }, 2,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"int16", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int16_t{-32768}); }, 8,
       {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
      {"uint16", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::uint16_t{0xBEEF}); }, 5,
       {0, 0, 0, 0, 0, 0xEF, 0xBE, 0, 0, 0}},
      {"int8", [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int8_t{-1}); }, 9,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
  };
  for (const auto& c : cases) {
    Bytes b(10, 0);
    c.store(b, c.offset);
    EXPECT_EQ(b, c.expected) << c.name;
  }
}

TEST(BytesHelperTest, OutOfRangeStoresFailAndWriteNothing) {
  struct Case {
    const char* name;
    size_t size;
    int offset;
    void (*store)(Bytes&, int);
  };
  auto i64 = [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int64_t{-1}); };
  auto i32 = [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int32_t{-1}); };
  auto i8 = [](Bytes& b, int p) { BytesHelper::MoveToBytes(b, p, std::int8_t{-1}); };
  const Case cases[] = {
      {"empty array", 0, 0, i8},          {"negative offset", 8, -1, i32},
      {"one byte past the end", 8, 1, i64}, {"offset at the end", 4, 4, i8},
      {"int32 in three bytes", 3, 0, i32},  {"huge offset", 8, std::numeric_limits<int>::max(), i8},
  };
  for (const auto& c : cases) {
    Bytes b(c.size, 0x55);
    EXPECT_THROW(c.store(b, c.offset), engine::ArgumentOutOfRangeError) << c.name;
    EXPECT_EQ(b, Bytes(c.size, 0x55)) << c.name;
  }
}

TEST(BytesHelperTest, FloatsKeepTheirBitPatterns) {
  Bytes b(8);
  BytesHelper::MoveToBytes(b, 0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(b[7] & 0x7F, 0x7F);
  BytesHelper::MoveToBytes(b, 4, -std::numeric_limits<float>::infinity());
  EXPECT_EQ((Bytes{b.begin() + 4, b.end()}), (Bytes{0x00, 0x00, 0x80, 0xFF}));
}

TEST(StorageBytesTest, IntToBytesIsBigEndianAndRoundTrips) {
  EXPECT_EQ(StorageManager::IntToBytes(1), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(StorageManager::IntToBytes(-2), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(StorageManager::BytesToInt(Bytes{0x80, 0, 0, 0}), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(StorageManager::BytesToInt(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0x12}), std::numeric_limits<int32_t>::max());
  for (int32_t v : {0, 1, -1, 0x12345678, std::numeric_limits<int32_t>::min()})
    EXPECT_EQ(StorageManager::BytesToInt(StorageManager::IntToBytes(v)), v);
}

TEST(StorageBytesTest, BytesToIntRefusesShortInput) {
  for (size_t n : {0u, 1u, 3u}) EXPECT_THROW(StorageManager::BytesToInt(Bytes(n, 1)), engine::ArgumentError) << n;
}

}  // namespace
