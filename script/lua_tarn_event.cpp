#include "script/lua_tarn_event.h"

#include "platform/luabind/lua_vm.h"

namespace Corvid {

void BindEventType(luabind::LuaVm& vm, const engine::TypeInfo& binding) {
  if (const engine::TypeInfo* event = binding.Base()) vm.BindExtension(*event, binding);
}

}  // namespace Corvid
