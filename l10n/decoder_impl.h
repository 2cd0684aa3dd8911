#pragma once
// The decoders of the string tables, by format: "csv" (at once or as a frame
// routine that gives the frame back every 50 ms) and "json".
//
// CSV: the first record holds (name, value) pairs and must name "language";
// every further record is key, value (the key trimmed, the value as written);
// an empty key ends the table.
//
// JSON: one object; "language" and "moduleName" fill those fields, and every
// other member whose value is a string is a key of the table (other members
// are skipped). A key given twice is an error, as in CSV. A file that is no
// JSON, or nested deeper than the house depth cap, is refused with an error.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "l10n/collection.h"
#include "platform/engine/routines/routine.h"

namespace ULocalization {

class DecoderImpl {
 public:
  using ProgressCallback = std::function<void(float)>;
  using DoneCallback = std::function<void(std::shared_ptr<Collection>)>;
  // Seconds on a monotonic clock; replaceable so that tests count frames exactly.
  using Clock = std::function<double()>;

  static std::shared_ptr<Collection> JsonDecode(std::string_view content);
  static std::shared_ptr<Collection> CSVDecode(std::string_view content);
  static engine::Routine CSVDecodeAsync(std::string content, ProgressCallback onProgress, DoneCallback onDone);

  // How long one step of CSVDecodeAsync may run before it yields.
  static constexpr double kStepSeconds = 0.05;
  // The async decoder's clock (null restores the monotonic stopwatch).
  static void SetClock(Clock clock);
  static double Now();
};

}  // namespace ULocalization
