#pragma once
// The general value conversion the build properties (and other loosely typed
// values) go through: a number to bool, "True" to bool, text to a number, a
// number to text, under the invariant culture. Failures throw the conversion
// errors a caller can catch: engine::FormatError for unreadable text,
// boot::OverflowError for numbers out of the target's range,
// engine::InvalidCastError for null into a value type or a kind with no
// conversion.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/value.h"

namespace boot {

ENGINE_DECLARE_ERROR(OverflowError, engine::Exception, "System.OverflowException",
                     "Arithmetic operation resulted in an overflow.");

class ValueConversion {
 public:
  // Numbers: non-zero is true (NaN too). Text: "True"/"False" in any letter
  // case, surrounding white space ignored.
  static bool ToBoolean(const engine::Value& v);
  // Doubles round to the nearest integer, halves to even. Text: optional sign
  // and decimal digits, surrounding white space ignored.
  static int32_t ToInt32(const engine::Value& v);
  static int64_t ToInt64(const engine::Value& v);
  // Text: decimal and exponent forms, "," group separators in the integer part,
  // "Infinity", "-Infinity", "NaN".
  static float ToSingle(const engine::Value& v);
  static double ToDouble(const engine::Value& v);
  // Null stays null; everything else is its invariant text ("True", "1.5").
  static std::optional<std::string> ToText(const engine::Value& v);
};

// The result type of ChangeType<T>: T itself, or an optional text for strings
// (a reference type, so null stays null).
template <class T>
using ConvertedType = std::conditional_t<std::is_same_v<T, std::string>, std::optional<std::string>, T>;

// `v` converted to T: bool, int32_t, int64_t, float, double, std::string or engine::Value.
template <class T>
ConvertedType<T> ChangeType(const engine::Value& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return ValueConversion::ToBoolean(v);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ValueConversion::ToInt32(v);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return ValueConversion::ToInt64(v);
  } else if constexpr (std::is_same_v<T, float>) {
    return ValueConversion::ToSingle(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return ValueConversion::ToDouble(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ValueConversion::ToText(v);
  } else if constexpr (std::is_same_v<T, engine::Value>) {
    return v;
  } else {
    static_assert(!sizeof(T), "no conversion to this type");
  }
}

}  // namespace boot
