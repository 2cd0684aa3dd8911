#pragma once
// The binding's native Lua modules, opened on first `require` by name:
//   "libluabpack"      byte packing: bpack.pack(fmt, ...) -> bytes,
//                      bpack.unpack(fmt, bytes [, pos]) -> values..., next pos.
//                      fmt: '<' little end (default), '>' big end; b B h H i I l L
//                      (signed/unsigned 1, 2, 4, 8 bytes), f float, d double,
//                      s string with a 4-byte length (s1, s2, s4 choose the width).
//                      64-bit fields take numbers or long numbers and unpack as numbers.
//   "libluabitwise"    band bor bxor (any count), bnot, lshift, rshift (logical),
//                      arshift on 32-bit values; results are 0 .. 2^32-1.
//   "liblualongnumber" 64-bit integers: new(number or text), arithmetic and
//                      comparison operators, tostring, tonumber, compare, eq.
// Each module is reached through its entry point luaopen_<name>, looked up by
// name when the script first requires it; a name without an entry point raises
// "native entry point luaopen_<name> not found" at that require.

#include <string>
#include <vector>

#include "platform/luabind/lua_api.h"

extern "C" {
int luaopen_libluabpack(lua_State* L);
int luaopen_libluabitwise(lua_State* L);
int luaopen_liblualongnumber(lua_State* L);
}

namespace luabind {

// The module names the binding registers.
const std::vector<std::string>& NativeModuleNames();
// The entry point named `entry` ("luaopen_libluabpack"), or null.
lua_CFunction FindNativeEntry(const std::string& entry);
// Registers each name in package.preload; the entry point is looked up on first require.
void OpenNativeModules(lua_State* L, const std::vector<std::string>& names = NativeModuleNames());

}  // namespace luabind
