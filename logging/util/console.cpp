/*
 * Passes messages to the engine's console at once, or queues them in thread-local state while a
 * DeferredConsole lives on the calling thread. The outermost scope's destructor gives the queue
 * out, so a scope declared before a lock guard emits after the lock is released.
 */
#include "logging/util/console.h"

#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"

namespace tarnlog {

namespace {

enum class Kind { Info, Warning, Error, Exception };

struct Pending {
  Kind kind;
  std::string text;
};

struct DeferState {
  int depth = 0;
  std::vector<Pending> pending;
};

thread_local DeferState t_defer;

void Emit(Kind kind, const std::string& text) {
  switch (kind) {
    case Kind::Info: engine::Debug::Log(text); break;
    case Kind::Warning: engine::Debug::LogWarning(text); break;
    case Kind::Error: engine::Debug::LogError(text); break;
    case Kind::Exception: engine::Debug::LogMessage(engine::LogType::Exception, text); break;
  }
}

void Send(Kind kind, std::string text) {
  if (t_defer.depth > 0) {
    t_defer.pending.push_back({kind, std::move(text)});
    return;
  }
  Emit(kind, text);
}

}  // namespace

void ConsoleInfo(const std::string& text) { Send(Kind::Info, text); }
void ConsoleWarning(const std::string& text) { Send(Kind::Warning, text); }
void ConsoleError(const std::string& text) { Send(Kind::Error, text); }

void ConsoleException(const std::exception& error) {
  if (t_defer.depth > 0) {
    // Turned into text now, since the exception object may be gone when the queue is emitted.
    t_defer.pending.push_back({Kind::Exception, engine::DescribeError(error)});
    return;
  }
  engine::Debug::LogException(error);
}

DeferredConsole::DeferredConsole() { ++t_defer.depth; }

DeferredConsole::~DeferredConsole() {
  if (--t_defer.depth > 0) return;
  std::vector<Pending> pending;
  // The depth is already zero and the queue is moved to a local, so a listener that logs during
  // the loop cannot change the vector being walked.
  pending.swap(t_defer.pending);
  for (auto& p : pending) {
    try {
      Emit(p.kind, p.text);
    } catch (...) {
      // a failing console must not take the logging caller down
    }
  }
}

}  // namespace tarnlog
