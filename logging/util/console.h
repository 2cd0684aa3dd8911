#pragma once
// The logging folder's own messages to the engine's log console, and a scope
// that holds them back while a logging lock is held: a console listener that
// logs in turn must never meet a lock its own thread already holds.

#include <exception>
#include <string>

namespace tarnlog {

void ConsoleInfo(const std::string& text);
void ConsoleWarning(const std::string& text);
void ConsoleError(const std::string& text);
void ConsoleException(const std::exception& error);

// While one of these lives on a thread, that thread's console messages from
// this folder are queued and given out, in order, when the outermost one ends.
class DeferredConsole {
 public:
  DeferredConsole();
  ~DeferredConsole();
  DeferredConsole(const DeferredConsole&) = delete;
  DeferredConsole& operator=(const DeferredConsole&) = delete;
};

}  // namespace tarnlog
