#pragma once
// Layouts and the '%' pattern language of the appenders:
//   %c category, %p message type, %m message, %d[{format}] local date and time,
//   %r local time of day, %n line feed, %[ and %] the message type's colour tags.
// Patterns are compiled once into segments; formatting keeps no shared state,
// so any number of threads format at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log4tarn/configurations/configuration.h"
#include "logging/log4tarn/log_level.h"

namespace VK::Log4Tarn {

class ULogger;

struct PatternFieldResolveContext {
  ULogger* logger = nullptr;
  LogType logType = LogType::Info;
  std::string_view message;
  std::optional<std::string> parameter;  // what stood between braces after the field letter
};

// Returns the field's text, or nullopt to write nothing.
using PatternFieldResolve = std::function<std::optional<std::string>(const PatternFieldResolveContext&)>;

class PatternHelper {
 public:
  static constexpr char ESCAPE_CHAR = '%';
  static constexpr char PARAMETER_BEGIN_CHAR = '{';
  static constexpr char PARAMETER_END_CHAR = '}';

  class CompiledPattern;

  static std::string FormatWithLayout(const Configurations::Layout& layout, ULogger* logger, LogType type,
                                      const engine::Value& message);
  static std::string Format(std::string_view pattern, ULogger* logger, LogType type, const engine::Value& message);

  // Throws engine::ArgumentError when the name or letter is taken.
  static void RegisterLayout(const Configurations::Layout& layout);
  static void RegisterPatternFieldResolver(char letter, PatternFieldResolve resolver);

  static std::optional<std::string> TryGetColor(LogType type);
  static std::optional<PatternFieldResolve> TryGetResolver(char letter);
  // The pattern of a named layout; nullopt for an unknown name, a null pattern for pass-through.
  static std::optional<std::optional<std::string>> TryGetLayoutPattern(const std::string& name);

  // Parses a pattern once; run it with Run. A compiled pattern stays valid after
  // later registrations but is stale for them: compare Generation() to recompile.
  static std::shared_ptr<const CompiledPattern> Compile(std::string_view pattern);
  static uint64_t Generation();

  // Forgets layouts and letters registered after start-up. Tests only.
  static void ResetForTests();
};

class PatternHelper::CompiledPattern {
 public:
  // Appends the formatted text to out.
  void Run(std::string& out, ULogger* logger, LogType type, std::string_view message) const;
  uint64_t generation() const { return generation_; }

  enum class Field : uint8_t { Literal, Catagory, Type, Message, Date, Time, NewLine, ColorOpen, ColorClose, Custom };
  struct Segment {
    Field field = Field::Literal;
    std::string text;  // literal text, or the field's parameter
    bool has_parameter = false;
    bool sub_second = false;  // a date format that shows fractions of a second
    PatternFieldResolve custom;
  };

 private:
  friend class PatternHelper;
  std::vector<Segment> segments_;
  uint64_t generation_ = 0;
};

}  // namespace VK::Log4Tarn
