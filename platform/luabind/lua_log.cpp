/*
 * Routes each message to the one installed handler, or by level to the engine console.
 */
#include "platform/luabind/lua_log.h"

#include "platform/engine/diagnostics/log_console.h"

namespace luabind {

namespace {
LogHook& Hook() {
  static LogHook hook;
  return hook;
}
}  // namespace

void SetLogHook(LogHook hook) { Hook() = std::move(hook); }

void Log(int level, std::string_view message) {
  // An empty std::function tests false, so a null hook falls through to the console.
  if (const LogHook& h = Hook()) {
    h(level, message);
    return;
  }
  if (level == kLogError) engine::Debug::LogError(message);
  else if (level == kLogWarning) engine::Debug::LogWarning(message);
  else engine::Debug::Log(message);
}

}  // namespace luabind
