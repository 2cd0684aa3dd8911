#pragma once
// Rolling log files: the shared helpers.

#include <functional>
#include <string>

#include "platform/engine/base/custom_format.h"

namespace VK::FileRoller {

// The local time a rolling file goes by; tests inject their own.
using RollClock = std::function<engine::DateTime()>;
// The engine's local clock.
RollClock DefaultRollClock();

struct FileNameAndExt {
  bool found = false;   // the name has a dot
  std::string name;     // before the last dot (the whole name when none)
  std::string ext;      // after the last dot
};

class FileRollUtil {
 public:
  static FileNameAndExt GetFileNameAndExt(const std::string& name);
  // Moves from to to, never replacing an existing file; false (errno set) when to exists or the move fails.
  static bool RenameNoReplace(const std::string& from, const std::string& to);
};

}  // namespace VK::FileRoller
