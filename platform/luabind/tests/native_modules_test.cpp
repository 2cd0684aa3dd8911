/*
 * Runs Lua chunks in a live VM to pin down what three native modules return: byte packing, 32-bit
 * operations and 64-bit integers. The fixture gives each test its own VM and registers the modules
 * before the test body, so modules loaded by one test are not seen by the next. Most checks are
 * Lua asserts inside a chunk, and the chunk has to finish without an error for RunsOk to hold.
 * Inputs that must be refused are wrapped in pcall, so the chunk goes on after the error.
 */
#include <gtest/gtest.h>

#include "platform/luabind/lua_vm.h"
#include "platform/luabind/native_modules.h"
#include "platform/luabind/testing/lua_test_util.h"

namespace {

using luabind::testing::ErrorOf;
using luabind::testing::RunsOk;

class NativeModulesTest : public ::testing::Test {
 protected:
  // The VM is a fixture member, so it is already constructed when SetUp registers the modules in
  // it.
  void SetUp() override { luabind::OpenNativeModules(vm.State()); }
  luabind::LuaVm vm;
};

TEST_F(NativeModulesTest, OpenedByNameOnFirstRequire) {
  // Registration alone must not load a module: package.loaded stays nil until the first require,
  // and a second require gives back the same table.
  EXPECT_TRUE(RunsOk(vm, R"(
    assert(package.loaded.libluabpack == nil)
    local a = require("libluabpack")
    assert(require("libluabpack") == a and package.loaded.libluabpack == a)
    assert(type(require("libluabitwise").band) == "function")
    assert(type(require("liblualongnumber").new) == "function")
  )"));
  // Registering a name that has no entry point succeeds. The error comes only at require, and
  // names the symbol that was looked up.
  luabind::OpenNativeModules(vm.State(), {"libluasqlite3"});
  const std::string error = ErrorOf(vm, "require('libluasqlite3')");
  EXPECT_NE(error.find("native entry point luaopen_libluasqlite3 not found"), std::string::npos) << error;
  EXPECT_EQ(luabind::FindNativeEntry("luaopen_libluabitwise"), &luaopen_libluabitwise);
  EXPECT_EQ(luabind::FindNativeEntry("luaopen_nothing"), nullptr);
}

// Each row holds a format, a value and the exact bytes, and is checked in both directions. 513 is
// 2 * 256 + 1, so "<H" gives 1, 2 and ">H" gives 2, 1. A plain "s" carries a four-byte length,
// "s2" two bytes and "s1" one, which is why 256 characters do not fit "s1". Positions count from
// 1, so unpack returns #bytes + 1 after reading everything, and position 0 is refused.
TEST_F(NativeModulesTest, BytePackingRoundTripsInBothByteOrders) {
  EXPECT_TRUE(RunsOk(vm, R"(
    local bp = require("libluabpack")
    local cases = {
      { "<b", -2, "\254" }, { "<B", 254, "\254" },
      { "<h", -2, "\254\255" }, { ">h", -2, "\255\254" }, { "<H", 513, "\1\2" }, { ">H", 513, "\2\1" },
      { "<i", -2, "\254\255\255\255" }, { ">I", 16909060, "\1\2\3\4" },
      { "<l", -1, string.rep("\255", 8) }, { ">L", 258, "\0\0\0\0\0\0\1\2" },
      { ">f", 1.5, "\63\192\0\0" }, { "<d", 0.25, "\0\0\0\0\0\0\208\63" },
      { "<s", "hi", "\2\0\0\0hi" }, { ">s2", "hi", "\0\2hi" }, { "s1", "", "\0" },
    }
    for _, c in ipairs(cases) do
      local bytes = bp.pack(c[1], c[2])
      assert(bytes == c[3], c[1] .. " packs wrong")
      local v, nextpos = bp.unpack(c[1], bytes)
      assert(v == c[2] and nextpos == #bytes + 1, c[1] .. " unpacks " .. tostring(v))
    end
    local data = bp.pack(">Hs<i", 7, "abc", -5)
    local a, b, c, pos = bp.unpack(">Hs<i", data)
    assert(a == 7 and b == "abc" and c == -5 and pos == #data + 1)
    -- a start position, truncated data and bad formats
    local x = bp.unpack("B", "\1\2\3", 3)
    assert(x == 3)
    assert(not pcall(bp.unpack, "i", "\1\2"))
    assert(not pcall(bp.unpack, "s", "\9\0\0\0ab"))
    assert(not pcall(bp.pack, "q", 1))
    assert(not pcall(bp.pack, "s1", string.rep("x", 256)))
    assert(not pcall(bp.unpack, "B", "\1", 0))
  )"));
}

// Operands are reduced to their low 32 bits and results come back unsigned: -1 reads as
// 4294967295, and 2^32 + 5 masked with 0xFF gives 5. A shift count of 32 acts like 0, so lshift(1,
// 32) stays 1.
TEST_F(NativeModulesTest, BitOperationsOn32BitValues) {
  EXPECT_TRUE(RunsOk(vm, R"(
    local bit = require("libluabitwise")
    assert(bit.band(0xFF00, 0x0FF0) == 0x0F00)
    assert(bit.band(7, 6, 3) == 2)
    assert(bit.bor(1, 2, 4) == 7)
    assert(bit.bxor(0xFF, 0x0F) == 0xF0)
    assert(bit.bnot(0) == 4294967295)
    assert(bit.band(-1, 0xFFFFFFFF) == 4294967295)
    assert(bit.lshift(1, 31) == 2147483648)
    assert(bit.lshift(1, 32) == 1)
    assert(bit.rshift(0x80000000, 31) == 1)
    assert(bit.arshift(0x80000000, 31) == 4294967295)
    assert(bit.band(2^32 + 5, 0xFF) == 5)
    assert(not pcall(bit.band))
  )"));
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is passed as a string.
// Arithmetic wraps at 64 bits, and division truncates toward zero: -7 / 2 is -3 with remainder -1,
// where Lua's own operators round down.
TEST_F(NativeModulesTest, LongNumbers) {
  EXPECT_TRUE(RunsOk(vm, R"(
    local ln = require("liblualongnumber")
    local big = ln.new("9007199254740993")
    assert(tostring(big) == "9007199254740993")
    assert(tostring(big + 1) == "9007199254740994")
    assert(tostring(big * 2 - big) == "9007199254740993")
    assert(tostring(ln.new("0x7fffffffffffffff") + 1) == "-9223372036854775808")
    assert(tostring(ln.new(-7) / 2) == "-3" and tostring(ln.new(-7) % 2) == "-1")
    assert(tostring(ln.new("-9223372036854775808") / -1) == "-9223372036854775808")
    assert(ln.new(1) < ln.new(2) and ln.new(2) <= ln.new(2) and ln.new(3) == ln.new(3))
    assert(ln.compare(5, ln.new(4)) == 1 and ln.eq(ln.new(4), 4))
    assert(ln.tonumber(ln.new(12)) == 12 and ln.islong(big) and not ln.islong(1))
    assert(tostring(-ln.new(5)) == "-5")
    assert(not pcall(ln.new, "12x"))
    assert(not pcall(ln.new, "9223372036854775808"))
    assert(not pcall(function() return ln.new(1) / 0 end))
    -- long numbers pack as 64-bit fields
    local bp = require("libluabpack")
    assert(bp.pack(">l", ln.new("-2")) == string.rep("\255", 7) .. "\254")
  )"));
}

}  // namespace
