/*
 * Converts message types to text and configuration text to levels. Parsing tries the known names
 * first and then a whole decimal number.
 */
#include "logging/log4tarn/log_level.h"

#include <cctype>
#include <charconv>

namespace VK::Log4Tarn {

const char* LogTypeNameOrNull(LogType type) {
  switch (type) {
    case LogType::Fatal: return "Fatal";
    case LogType::Error: return "Error";
    case LogType::Warn: return "Warn";
    case LogType::Info: return "Info";
    case LogType::Debug: return "Debug";
  }
  return nullptr;
}

std::string LogTypeName(LogType type) {
  if (const char* name = LogTypeNameOrNull(type)) return name;
  return std::to_string(static_cast<int32_t>(type));
}

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

std::optional<LogLevel> TryParseLogLevelName(std::string_view text) {
  static constexpr std::pair<const char*, LogLevel> kNames[] = {
      {"Off", LogLevel::Off},   {"Fatal", LogLevel::Fatal}, {"Error", LogLevel::Error}, {"Warn", LogLevel::Warn},
      {"Info", LogLevel::Info}, {"Debug", LogLevel::Debug}, {"All", LogLevel::All}};
  for (const auto& [name, level] : kNames) {
    if (EqualsIgnoreCase(text, name)) return level;
  }
  // Spaces are trimmed for numbers alone: " 8 " gives Info, while " Warn" matches nothing.
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign, so a plus is removed first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int32_t number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The end check rejects trailing text such as "8x", and ec rejects numbers beyond 32 bits.
  if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) {
    // Numbers between the named levels are kept: 12 passes Info (8) but not Debug (16).
    return static_cast<LogLevel>(number);
  }
  return std::nullopt;
}

}  // namespace VK::Log4Tarn
