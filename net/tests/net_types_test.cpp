/*
 * Registers the network types, then asks the engine's type registry for each by name and for a few
 * of their members, without sending a request or starting a Lua VM.
 */
#include "net/net_types.h"

#include <gtest/gtest.h>

#include "platform/engine/base/type_info.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

class NetTypesTest : public engine::testing::EngineFixture {};

TEST_F(NetTypesTest, ScriptTypesAreRegisteredWithTheirMembers) {
  LB::Net::RegisterNetTypes();
  LB::Net::RegisterNetTypes();  // idempotent
  for (const char* name : {"Http", "LB.Net.HttpRequests", "LB.Net.Response", "LB.Net.HttpMethod",
                           "LB.Net.AsyncResult", "UPing", "UPing.PingOperation"}) {
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
  }
  const engine::TypeInfo* method = engine::TypeRegistry::Find("LB.Net.HttpMethod");
  // Stops the test here on a null type, since the next line dereferences it.
  ASSERT_NE(method, nullptr);
  // Compares the whole list, so an added or reordered name fails too.
  EXPECT_EQ(method->EnumNames(), (std::vector<std::string>{"GET", "POST"}));
  EXPECT_NE(engine::TypeRegistry::Find("LB.Net.Response")->FindProperty("isStatusOK"), nullptr);
  EXPECT_FALSE(engine::TypeRegistry::Find("Http")->FindMethods("Get").empty());
  EXPECT_FALSE(engine::TypeRegistry::Find("UPing")->FindMethods("SendTCP").empty());
}

}  // namespace
