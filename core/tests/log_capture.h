/*
 * Puts its own console in place as the current one while it lives and puts the former one back at
 * the end, so a test can count entries by type and text.
 */
#pragma once
// Captures what the code under test logs when no engine runs.

#include <string>

#include "platform/engine/diagnostics/log_console.h"

namespace core_test {

class LogCapture {
 public:
  LogCapture() : previous_(engine::LogConsole::Current()) { engine::LogConsole::SetCurrent(&console_); }
  // Nested captures must end in reverse order, or a destroyed console becomes current again.
  ~LogCapture() { engine::LogConsole::SetCurrent(previous_); }

  int Count(engine::LogType type, const std::string& substring = {}) const {
    int n = 0;
    for (const auto& e : console_.Entries()) {
      if (e.type == type && e.text.find(substring) != std::string::npos) ++n;
    }
    return n;
  }
  bool Has(engine::LogType type, const std::string& substring) const { return Count(type, substring) > 0; }
  size_t Size() const { return console_.EntryCount(); }
  engine::LogConsole& Console() { return console_; }

 private:
  engine::LogConsole console_;
  engine::LogConsole* previous_;
};

}  // namespace core_test
