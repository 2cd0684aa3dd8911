#include "net/protocol/codec_errors.h"

namespace NetEngine::session {

const char* DecodeFaultName(DecodeFault fault) noexcept {
  switch (fault) {
    case DecodeFault::Truncated: return "Truncated";
    case DecodeFault::BadLength: return "BadLength";
    case DecodeFault::BadRecord: return "BadRecord";
    case DecodeFault::UnknownType: return "UnknownType";
  }
  return "Unknown";
}

ObjectDisposedError::ObjectDisposedError(const std::string& objectName)
    : std::logic_error("Cannot access a disposed object.\nObject name: '" + objectName + "'."),
      object_name_(objectName) {}

}  // namespace NetEngine::session
