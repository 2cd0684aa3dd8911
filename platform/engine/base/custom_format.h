#pragma once
// .NET custom format strings, invariant culture:
//   dates and times: FormatDateTime(dt, "yyyy-MM-dd HH:mm:ss"), "hh:mm:ss", "yyyyMMdd",
//     and the one-letter standard forms ("d", "G", "T", "s", "u", "o", ...);
//   numbers: FormatCustomNumber(n, "0.00"), "#,##0", "0000", "0.##%", "#;(#);zero".
// InstallCustomFormats() makes the shared formatter (format.h) use the numeric
// ones for every specifier that is not a standard numeric specifier.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/base/format.h"

namespace engine {

// Calendar fields of a wall-clock time (proleptic Gregorian, no time zone rules).
struct DateTime {
  int year = 1;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int64_t nanosecond = 0;  // 0..999999999
  // Offset from UTC in minutes when the time is known to be local or UTC (for "K" and "z").
  std::optional<int> utc_offset_minutes;

  // The fields of a time point read as civil time (no zone applied).
  static DateTime FromTimePoint(std::chrono::system_clock::time_point tp);
  // The same fields back to a time point (civil time read as UTC).
  std::chrono::system_clock::time_point ToTimePoint() const;
  // 0 Sunday .. 6 Saturday.
  int DayOfWeek() const;
  // Midnight of the same day.
  DateTime Date() const;
  bool SameDate(const DateTime& other) const {
    return year == other.year && month == other.month && day == other.day;
  }
  // Throws ArgumentOutOfRangeError when a field is out of range.
  static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0);
};

// Formats with a custom date/time format string, or a one-letter standard one.
// An unknown one-letter format throws FormatError.
std::string FormatDateTime(const DateTime& value, std::string_view format);

// Parses text written exactly in a custom format made of digit fields and literals
// (yyyy, MM, dd, HH, mm, ss, fff); nullopt when it does not fit or names no valid date.
std::optional<DateTime> ParseExactDateTime(std::string_view text, std::string_view format);

// Formats a number with a custom numeric format string (up to three ';' sections).
std::string FormatCustomNumber(const NumberArg& n, std::string_view format);

// Installs FormatCustomNumber as the shared formatter's custom-specifier hook. Idempotent.
void InstallCustomFormats();
bool CustomFormatsInstalled();

}  // namespace engine
