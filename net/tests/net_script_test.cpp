// The callback-taking members of the HTTP clients and the pings, called from Lua.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "net/net_types.h"
#include "net/ping/u_ping.h"
#include "net/tests/net_fixture.h"
#include "platform/engine/net/ping.h"
#include "platform/engine/testing/http_test_server.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"

namespace {

class NetScriptTest : public net_testing::NetFixture {
 protected:
  // Registration comes before the loop, which looks each type up by script name and binds only
  // those it finds; a name that is not found surfaces later as a failing script.
  void SetUp() override {
    NetFixture::SetUp();
    LB::Net::RegisterNetTypes();
    vm = std::make_unique<luabind::LuaVm>();
    for (const char* name : {"TarnEngine.Object", "TarnEngine.Component", "TarnEngine.Behaviour", "Http",
                             "LB.Net.HttpRequests", "LB.Net.Response", "LB.Net.AsyncResult", "UPing",
                             "UPing.PingOperation"}) {
      if (const engine::TypeInfo* t = engine::TypeRegistry::FindByScriptName(name)) vm->BindType(*t);
    }
  }
  void TearDown() override {
    // Drops the VM first, so whatever Lua still holds is released before the base fixture tears
    // down.
    vm.reset();
    NetFixture::TearDown();
  }
  // A failed assertion leaves only this helper; the calling test goes on.
  void Run(const std::string& code) { ASSERT_TRUE(luabind::testing::RunsOk(*vm, code)); }
  // An unset global reads as 0, so RunUntil can poll it before the callback has run. The pop keeps
  // the Lua stack level over repeated polls.
  double Number(const char* global) {
    lua_getglobal(vm->State(), global);
    const double n = lua_tonumber(vm->State(), -1);
    lua_pop(vm->State(), 1);
    return n;
  }
  void SetString(const char* global, const std::string& text) {
    lua_pushlstring(vm->State(), text.data(), text.size());
    lua_setglobal(vm->State(), global);
  }
  std::unique_ptr<luabind::LuaVm> vm;
};

TEST_F(NetScriptTest, HttpRequestsCallbackRunsOnceWithTheResponse) {
  engine::testing::HttpTestServer server;
  server.Respond(200, "hello");
  SetString("url", server.Url("/status"));
  Run(R"(
    calls = 0
    LB.Net.HttpRequests.GetAsync(url, function(r)
      calls = calls + 1
      status = r.response.statusCode
      body = r.response.contentString
      failed = r.hasError
    end)
  )");
  ASSERT_TRUE(RunUntil([&] { return Number("calls") == 1; }));
  // Extra frames give a repeated callback time to raise calls to 2 before the check.
  Tick(3);
  Run(R"(assert(calls == 1 and status == 200 and body == "hello" and failed == false, tostring(body)))");
  Run("assert(not pcall(function() LB.Net.HttpRequests.GetAsync(url, nil) end))");
}

TEST_F(NetScriptTest, HttpOnCompletedTakesAScriptListenerAndOffRemovesIt) {
  engine::testing::HttpTestServer server;
  server.Respond(404, "missing");
  SetString("url", server.Url("/"));
  // OffCompleted gets the same function value as OnCompleted, so removed stays 0 while the other
  // listener still runs. A 404 arrives as a normal completion, with its code readable.
  Run(R"(
    done, removed = 0, 0
    local function gone(h) removed = removed + 1 end
    local h = Http.Create()
    h:OnCompleted(gone)
    h:OnCompleted(function(x) done = done + 1 code = x.responseCode end)
    h:OffCompleted(gone)
    h:Get(url)
  )");
  ASSERT_TRUE(RunUntil([&] { return Number("done") == 1; }));
  Tick(3);
  Run("assert(done == 1 and removed == 0 and code == 404)");
}

TEST_F(NetScriptTest, UPingSendAndPingOperationCallbackFromScript) {
  engine::Ping::SetStandIn(engine::Ping::StandIn{12, 2});
  Run("got = nil UPing.Send('127.0.0.1', 1000, function(ok, ms) got = ok and ms or -1 end)");
  Tick(3);
  EXPECT_EQ(Number("got"), 12);

  // Made here and handed to Lua as a global, so the script can complete the operation itself
  // without any ping.
  vm->PushHost(std::make_shared<LB::Net::UPing::PingOperation>());
  lua_setglobal(vm->State(), "op");
  // The first Complete stores 7; the second must not reach the callback, or rtt would be 9.
  Run(R"(
    rtt = nil
    op.callback = function(ok, ms) rtt = ms end
    assert(op.callback == nil)  -- a callback is written, never read
    op:Complete(true, 7)
    op:Complete(true, 9)
    assert(rtt == 7)
  )");
}

TEST_F(NetScriptTest, NetworkEntriesLeaveTheGapReportOnceRegistered) {
  std::vector<std::string> missing;
  // Flattens the gaps of every bind list into one vector. SetUp has already registered the types,
  // so none of the names below may appear in it.
  for (const auto& g : Corvid::FindBindListGaps()) missing.insert(missing.end(), g.missing.begin(), g.missing.end());
  for (const char* name : {"Http", "LB.Net.HttpRequests", "LB.Net.Response", "LB.Net.HttpMethod", "LB.Net.AsyncResult",
                           "UPing", "UPing.PingOperation"}) {
    EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  }
}

}  // namespace
