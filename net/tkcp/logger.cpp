/*
 * Holds the process-wide logger that the module writes to, and builds hex dumps of byte ranges.
 * Readers take the current logger from an atomic pointer without locking, while creation and
 * replacement happen under one mutex. A list that only grows owns the installed loggers, so a
 * reference handed out earlier outlives a replacement.
 */
#include "net/tkcp/logger.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"

namespace TKCP {

namespace {
std::atomic<ILogger*> g_current{nullptr};
std::mutex g_mutex;
// Every logger ever installed stays alive: threads may still hold a reference.
std::vector<std::shared_ptr<ILogger>>& Kept() {
  // Allocated once and not deleted, so the loggers stay usable while static objects are destroyed
  // at exit. Callers hold g_mutex.
  static auto* kept = new std::vector<std::shared_ptr<ILogger>>();
  return *kept;
}
}  // namespace

ILogger& LoggerUtil::defaultLogger() {
  if (ILogger* current = g_current.load(std::memory_order_acquire)) return *current;
  std::lock_guard lock(g_mutex);
  // Second look under the lock: another thread may have stored a logger since the first load, and
  // it must not be overwritten.
  if (ILogger* current = g_current.load(std::memory_order_acquire)) return *current;
  auto logger = std::make_shared<TarnLogger>();
  Kept().push_back(logger);
  g_current.store(logger.get(), std::memory_order_release);
  return *logger;
}

void LoggerUtil::setDefaultLogger(std::shared_ptr<ILogger> logger) {
  std::lock_guard lock(g_mutex);
  if (logger) Kept().push_back(logger);
  g_current.store(logger.get(), std::memory_order_release);
}

void LoggerUtil::TarnLogger::LogFormat(std::string_view format, std::span<const engine::Value> args) {
  engine::Debug::Log(engine::FormatValues(format, args));
}
void LoggerUtil::TarnLogger::Log(std::string_view message) { engine::Debug::Log(message); }
void LoggerUtil::TarnLogger::ErrorFormat(std::string_view format, std::span<const engine::Value> args) {
  engine::Debug::LogError(engine::FormatValues(format, args));
}

namespace Utils {

namespace {
constexpr char kHex[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";
}  // namespace

std::string BinUtils::getHex(std::span<const std::uint8_t> bytes) {
  return getHex(bytes, 0, static_cast<int>(bytes.size()));
}

std::string BinUtils::getHex(std::span<const std::uint8_t> bytes, int offset, int length) {
  // The signs are checked before the casts, and the sum is formed in size_t, so two large ints
  // cannot overflow it.
  if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > bytes.size())
    throw engine::ArgumentOutOfRangeError("length");
  auto range = bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  std::string text = "\n";
  std::string column;
  text.reserve(8 + range.size() * 5);
  for (std::size_t i = 0; i < range.size(); ++i) {
    const std::uint8_t b = range[i];
    if (i % 16 == 0) {
      text += '[';
      // The label counts from the start of the dumped range, not of `bytes`: the 17th dumped byte
      // has i = 16 and prints [0010].
      for (int shift = 12; shift >= 0; shift -= 4) text += kHexUpper[(i >> shift) & 0xF];
      text += "] ";
      column += "    ";
    }
    text += ' ';
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
    column += static_cast<char>(getPrintByte(b));
    if ((i + 1) % 8 == 0) {
      text += ' ';
      column += ' ';
    }
    if ((i + 1) % 16 == 0) {
      text += column;
      column.clear();
      text += '\n';
    }
    if (i + 1 == range.size()) {
      // A last line of 3 bytes gets 3 * (16 - 3) = 39 spaces here. An empty range does not enter
      // the loop and yields just "\n".
      text.append(3 * (16 - (i + 1) % 16), ' ');
      text += ' ';
      text += column;
      break;
    }
  }
  return text;
}

}  // namespace Utils
}  // namespace TKCP
