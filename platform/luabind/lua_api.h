#pragma once
// The Lua 5.1 C interface (LuaJIT or PUC Lua 5.1, chosen by the build).
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
