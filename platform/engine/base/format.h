#pragma once
// Composite formatting with the .NET rules, invariant culture:
//   Format("{0} has {1,5:F2} ({2,-4}|{{x}})", name, 3.14159, 7)
// Format items are {index[,alignment][:specifier]}; "{{" and "}}" stand for braces.
// A positive alignment pads on the left, a negative one on the right.
// Numbers round half away from zero. A malformed pattern or an index beyond the
// arguments throws FormatError.
//
// Arguments: anything a Value can hold, a Value itself, and any type with a
// ToString() (or ToString(std::string_view specifier)) member.
//
// Standard numeric specs (case-insensitive letter, optional precision):
//   C currency (sign "¤"), D decimal digits (integers), E scientific, F fixed,
//   G general, N grouped fixed, P percent, R round-trip, X hexadecimal (integers).
// Any other specifier is a custom numeric (or date/time) format string; those are
// handed to the custom-format hook (see SetCustomNumberFormatter).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/base/value.h"

namespace engine {

// One format argument, borrowed for the duration of the Format call.
class FormatArg {
 public:
  template <class T>
  FormatArg(const T& v) {  // NOLINT
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, Value>) {
      value_ = &v;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
      text_ = v;  // strings ignore the specifier: no copy needed
      is_text_ = true;
    } else if constexpr (std::is_array_v<T>) {  // string literals and char buffers
      static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>, "only char arrays format");
      text_ = std::string_view(v);
      is_text_ = true;
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
      const char* p = v;
      text_ = p ? std::string_view(p) : std::string_view();
      is_text_ = true;
    } else if constexpr (std::is_constructible_v<Value, const T&>) {
      owned_ = Value(v);
      value_ = &owned_;
    } else if constexpr (detail::HasToStringFormat<D>) {
      object_ = &v;
      render_ = [](const void* p, std::string_view specifier) -> std::string {
        return std::string(static_cast<const D*>(p)->ToString(specifier));
      };
    } else if constexpr (detail::HasToString<D>) {
      object_ = &v;
      render_ = [](const void* p, std::string_view) -> std::string {
        return std::string(static_cast<const D*>(p)->ToString());
      };
    } else {
      static_assert(sizeof(D) == 0, "type cannot be formatted: give it a ToString() member");
    }
  }
  FormatArg(const FormatArg&) = delete;
  FormatArg& operator=(const FormatArg&) = delete;

  // The argument's text under a format specifier ("" specifier: its default text).
  std::string Render(std::string_view specifier) const;

 private:
  const Value* value_ = nullptr;
  std::string_view text_;
  bool is_text_ = false;
  Value owned_;
  const void* object_ = nullptr;
  std::string (*render_)(const void*, std::string_view) = nullptr;
};

// Formats over already-collected arguments.
std::string FormatArgs(std::string_view pattern, std::span<const FormatArg* const> args);
std::string FormatValues(std::string_view pattern, std::span<const Value> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(pattern, {});
  } else {
    const FormatArg holders[] = {FormatArg(args)...};
    const FormatArg* ptrs[sizeof...(Args)];
    for (size_t i = 0; i < sizeof...(Args); ++i) ptrs[i] = &holders[i];
    return FormatArgs(pattern, std::span<const FormatArg* const>(ptrs, sizeof...(Args)));
  }
}

// A number to format, with the kind it came as (the kind fixes the default
// precision and how negative hexadecimal numbers look).
struct NumberArg {
  enum class Kind { Int32, Int64, UInt64, Float, Double };
  Kind kind = Kind::Int32;
  int64_t i = 0;    // Int32, Int64
  uint64_t u = 0;   // UInt64
  double d = 0.0;   // Float, Double

  bool IsInteger() const { return kind == Kind::Int32 || kind == Kind::Int64 || kind == Kind::UInt64; }
};

// Standard numeric specs, as listed above; the empty specifier is "G".
std::string FormatNumber(const NumberArg& n, std::string_view specifier);
std::string FormatNumber(int32_t v, std::string_view specifier);
std::string FormatNumber(int64_t v, std::string_view specifier);
std::string FormatNumber(uint64_t v, std::string_view specifier);
std::string FormatNumber(float v, std::string_view specifier);
std::string FormatNumber(double v, std::string_view specifier);

// True when specifier is a standard numeric specifier (one letter and up to two digits of precision).
bool IsStandardNumericSpec(std::string_view specifier);

// The hook for custom numeric format strings ("0.00", "#,##0", ...). With no
// hook installed a custom specifier formats as the default text of the number.
using CustomNumberFormatter = std::string (*)(const NumberArg& n, std::string_view specifier);
void SetCustomNumberFormatter(CustomNumberFormatter fn);
CustomNumberFormatter GetCustomNumberFormatter();

// Pads text to an alignment: positive pads on the left, negative on the right.
std::string Align(std::string text, int alignment);

}  // namespace engine
