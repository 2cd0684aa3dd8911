#pragma once
// Test helpers: run a chunk that must succeed, or one that must fail and give its error.

#include <gtest/gtest.h>

#include <string>

#include "platform/luabind/lua_vm.h"

namespace luabind::testing {

inline ::testing::AssertionResult RunsOk(LuaVm& vm, const std::string& code) {
  std::string error;
  if (vm.DoString(code, &error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

// The error text of a chunk that must fail ("" and a test failure when it succeeds).
inline std::string ErrorOf(LuaVm& vm, const std::string& code) {
  std::string error;
  EXPECT_FALSE(vm.DoString(code, &error)) << code;
  return error;
}

}  // namespace luabind::testing
