#pragma once
// The binding's log hook: every message of the binding (script errors, files
// not found, ...) goes to one host handler with a level: 0 debug, 1 warning,
// 2 error. Without a handler, messages go to the engine's log console.

#include <functional>
#include <string_view>

namespace luabind {

enum LogLevel : int { kLogDebug = 0, kLogWarning = 1, kLogError = 2 };

using LogHook = std::function<void(int level, std::string_view message)>;

// Installs the handler (null restores the console). Main thread.
void SetLogHook(LogHook hook);
// Sends one message to the handler (or the console).
void Log(int level, std::string_view message);

}  // namespace luabind
