#pragma once
// Registration, for scripts, of the Lua host types: LuaManager with its boot
// options, LuaPluginUtil, LuaCompBehaviour, LuaCoroutine, WaitForLateUpdate
// and AsyncOp. Called by RegisterScriptTypes.

namespace Corvid {

void RegisterLuaHostTypes();

}  // namespace Corvid
