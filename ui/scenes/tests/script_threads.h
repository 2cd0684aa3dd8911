#pragma once
// Runs a test's Lua chunk on the VM's main state or inside coroutines, so
// every script test of the UI scene types runs the same chunk each way.

#include <gtest/gtest.h>

#include <string>

#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"

namespace uitest {

enum class LuaThread { Main, Coroutine, NestedCoroutine };

inline std::string ThreadName(const ::testing::TestParamInfo<LuaThread>& info) {
  switch (info.param) {
    case LuaThread::Main: return "Main";
    case LuaThread::Coroutine: return "Coroutine";
    case LuaThread::NestedCoroutine: return "NestedCoroutine";
  }
  return "Unknown";
}

#define UI_SCRIPT_THREADS \
  ::testing::Values(uitest::LuaThread::Main, uitest::LuaThread::Coroutine, uitest::LuaThread::NestedCoroutine)

// Runs `code` on `where`: as a chunk on the main state, as the body of a
// coroutine resumed once (it must run to its end without yielding), or as
// such a coroutine started from inside another one. The main stack is left
// as it was found.
inline ::testing::AssertionResult RunsOn(luabind::LuaVm& vm, LuaThread where, const std::string& code) {
  lua_State* L = vm.State();
  const int top = lua_gettop(L);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (where == LuaThread::Main) {
    result = luabind::testing::RunsOk(vm, code);
  } else {
    lua_pushlstring(L, code.data(), code.size());
    lua_setglobal(L, "__chunk");
    lua_pushboolean(L, where == LuaThread::NestedCoroutine);
    lua_setglobal(L, "__nested");
    result = luabind::testing::RunsOk(vm, R"(
      local body = assert(loadstring(__chunk, "=chunk"))
      __chunk = nil
      local function run(f)
        local co = coroutine.create(f)
        local ok, err = coroutine.resume(co)
        if not ok then error(debug.traceback(co, tostring(err)), 0) end
        assert(coroutine.status(co) == "dead", "the chunk yielded")
      end
      if __nested then run(function() run(body) end) else run(body) end
    )");
  }
  if (lua_gettop(L) != top)
    return ::testing::AssertionFailure() << "main stack moved from " << top << " to " << lua_gettop(L);
  return result;
}

// A chunk run as one coroutine that the test resumes once per frame: the
// chunk yields to wait for the next frame and ends when it is done.
class FrameCoroutine {
 public:
  explicit FrameCoroutine(luabind::LuaVm& vm) : vm_(vm) {}
  ::testing::AssertionResult Start(const std::string& code) {
    lua_State* L = vm_.State();
    lua_pushlstring(L, code.data(), code.size());
    lua_setglobal(L, "__chunk");
    return luabind::testing::RunsOk(vm_, R"(
      __frames = coroutine.create(assert(loadstring(__chunk, "=frames")))
      __chunk = nil
      function __step()
        local ok, err = coroutine.resume(__frames)
        if not ok then error(debug.traceback(__frames, tostring(err)), 0) end
        return coroutine.status(__frames) == "dead"
      end
    )");
  }
  // Resumes the coroutine once; true once it has ended, or raised (a test
  // failure), so a driving loop stops either way.
  bool Step() {
    lua_State* L = vm_.State();
    const int top = lua_gettop(L);
    std::string error;
    const bool ran = vm_.DoString("__done = __step()", &error);
    EXPECT_TRUE(ran) << error;
    EXPECT_EQ(lua_gettop(L), top);
    lua_getglobal(L, "__done");
    const bool done = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return !ran || done;
  }

 private:
  luabind::LuaVm& vm_;
};

}  // namespace uitest
