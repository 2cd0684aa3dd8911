// FormatTimeFromSeconds over the whole calendar the platform's dates cover
// (0001-01-01 to 9999-12-31), and its refusals beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "launch/core_utils.h"
#include "launch/launch_types.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"

namespace {

constexpr const char* kFull = "yyyy-MM-dd HH:mm:ss.fff";

TEST(FormatTimeFromSecondsTest, WholeCalendar) {
  struct Case {
    double seconds;
    const char* expected;
  } cases[] = {
      {0, "1970-01-01 00:00:00.000"},
      {86400.0 * 365 + 3661, "1971-01-01 01:01:01.000"},
      {1.5, "1970-01-01 00:00:01.500"},
      {0.0005, "1970-01-01 00:00:00.001"},    // rounded to the millisecond, half away from zero
      {0.00049, "1970-01-01 00:00:00.000"},
      {-0.0005, "1969-12-31 23:59:59.999"},
      {-1, "1969-12-31 23:59:59.000"},
      {9223372036.0, "2262-04-11 23:47:16.000"},   // the last second 64-bit nanoseconds hold
      {9223372037.0, "2262-04-11 23:47:17.000"},
      {32503680000.0, "3000-01-01 00:00:00.000"},  // a common "never expires"
      {-9223372037.0, "1677-09-21 00:12:43.000"},
      {253402300799.0, "9999-12-31 23:59:59.000"},
      {253402300799.999, "9999-12-31 23:59:59.999"},
      {-62135596800.0, "0001-01-01 00:00:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoreUtils::FormatTimeFromSeconds(c.seconds, kFull), c.expected) << c.seconds;
  }
  EXPECT_EQ(CoreUtils::FormatTimeFromSeconds(32503680000.0, "yyyyMMdd"), "30000101");
}

TEST(FormatTimeFromSecondsTest, OutOfRangeIsRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  // Past what any date can add: the platform's "value to add" refusal.
  for (double s : {std::nan(""), inf, -inf, 1e18, -1e18, 1e300, 4e11, -4e11}) {
    try {
      CoreUtils::FormatTimeFromSeconds(s, kFull);
      ADD_FAILURE() << "no error for " << s;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.Message(), "Value to add was out of range.\nParameter name: value") << s;
    }
  }
  // A sum that lands outside 0001..9999.
  for (double s : {253402300800.0, 253402300799.9996, -62135596801.0, -62135596800.001, 3e11, -3e11}) {
    try {
      CoreUtils::FormatTimeFromSeconds(s, kFull);
      ADD_FAILURE() << "no error for " << s;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.Message(),
                "The added or subtracted value results in an un-representable DateTime.\nParameter name: value")
          << s;
    }
  }
}

// From scripts, on the main thread and inside a coroutine: far dates print,
// and a refusal is a Lua error with the platform's message.
class FormatTimeFromSecondsScriptTest : public engine::testing::EngineFixture {};

TEST_F(FormatTimeFromSecondsScriptTest, FromLua) {
  LB::Launch::RegisterLaunchTypes();
  luabind::LuaVm vm;
  Corvid::RegisterBindLists(vm);
  ASSERT_TRUE(luabind::testing::RunsOk(vm, R"(
    local function check()
      local s = CoreUtils.FormatTimeFromSeconds(32503680000, "yyyy-MM-dd")
      assert(s == "3000-01-01", s)
      for _, v in ipairs({0/0, 1/0, -1/0, 1e18, -1e18}) do
        local ok, err = pcall(CoreUtils.FormatTimeFromSeconds, v, "yyyy")
        assert(not ok, tostring(v))
        assert(string.find(tostring(err), "Value to add was out of range", 1, true), tostring(err))
      end
      local ok, err = pcall(CoreUtils.FormatTimeFromSeconds, 253402300800, "yyyy")
      assert(not ok and string.find(tostring(err), "un-representable DateTime", 1, true), tostring(err))
      return "done"
    end
    assert(check() == "done")
    local co = coroutine.create(check)
    local ok, result = coroutine.resume(co)
    assert(ok and result == "done", tostring(result))
  )"));
}

}  // namespace
