#pragma once
// The errors of the message codec.
//
// Decoding reports every malformed message with one exception type, DecodeError,
// whose Fault() says what was wrong. Exceptions suit the receive loop: the
// success path costs nothing (no result code to test after each field), and a
// malformed message ends the connection, so the throw happens at most once per
// connection. The channel catches DecodeError and breaks the connection.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace NetEngine {

// Reading or writing past the end of a span (SpanReader, SpanWriter).
class SpanOutOfRange : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

namespace session {

enum class DecodeFault : std::uint8_t {
  Truncated,    // the message ends before its header or a fixed field
  BadLength,    // a length field is negative, or longer than the bytes that remain
  BadRecord,    // a history record's length is below 8 or runs past the end
  UnknownType,  // the type byte names no message type
};

// "Truncated", "BadLength", "BadRecord", "UnknownType".
const char* DecodeFaultName(DecodeFault fault) noexcept;

// A received message that cannot be decoded. Nothing of it may be used.
class DecodeError : public std::runtime_error {
 public:
  DecodeError(DecodeFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
  DecodeFault Fault() const noexcept { return fault_; }

 private:
  DecodeFault fault_;
};

// A message that cannot be encoded: a required field is absent, or a field is
// longer than its length field can express. Nothing is written.
class EncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A disposed message was encoded, printed or disposed again.
// what(): "Cannot access a disposed object.\nObject name: '<class>'."
class ObjectDisposedError : public std::logic_error {
 public:
  explicit ObjectDisposedError(const std::string& objectName);
  const std::string& ObjectName() const noexcept { return object_name_; }

 private:
  std::string object_name_;
};

}  // namespace session
}  // namespace NetEngine
