#pragma once
// The base of every game-server message: the 9-byte header (type, user id,
// message index) and the encode/decode frame around each type's body.
//
// Ownership: a decoded message owns copies of all its bytes and never points
// into the buffer it was decoded from, so that buffer can go back to its pool
// right after decoding. Messages are shared (std::shared_ptr) between the
// receive loop, reply waiters and queued work. Dispose() only marks the
// message: it blocks encoding, ToString and a second Dispose, but every field
// stays readable for as long as anyone holds the message.

#include <cstdint>
#include <optional>
#include <string>

#include "net/protocol/bytes.h"
#include "net/protocol/codec_errors.h"
#include "net/protocol/message_type.h"
#include "net/protocol/span_reader.h"
#include "net/protocol/span_writer.h"

namespace NetEngine::session {

class TMessage {
 public:
  static constexpr std::int32_t kHeaderLength = 9;

  virtual ~TMessage() = default;

  MessageType msgType;
  std::int32_t userId = 0;
  std::int32_t msgIdx = 0;

  // Writes the whole message, header first, big-endian, at the start of
  // destination and returns the bytes written (byteLength()). Throws
  // ObjectDisposedError once disposed, EncodeError for a message that cannot be
  // encoded and SpanOutOfRange when destination is shorter than byteLength();
  // in each case nothing is written. Allocates nothing.
  std::int32_t SerializeTo(MutableByteSpan destination);

  // Reads the whole message, header included, from span. Throws DecodeError
  // when the bytes do not form a message of this class.
  void DeserializeFrom(ByteSpan span);

  // The encoded size, header included. Throws ObjectDisposedError once disposed
  // and EncodeError when a field is longer than its length field can express or
  // the message is longer than one frame can carry (2^31 - 1 bytes).
  std::int32_t byteLength() const;

  // Marks the message disposed; a second call throws ObjectDisposedError.
  virtual void Dispose();
  bool isDisposed() const noexcept { return _disposed; }
  // Takes a disposed message nobody else holds back into service, for a
  // decoder that recycles its records: DeserializeFrom then overwrites every
  // field, reusing the capacity of its byte buffers.
  void Reuse() noexcept { _disposed = false; }

  // "Type:<type name or number>, userId:<id>, index:<index>"; throws once disposed.
  virtual std::string ToString() const;

  // The class's name, as the disposed error names it.
  virtual const char* ClassName() const noexcept = 0;

  // Same class and equal fields (the disposed mark is not compared).
  virtual bool Equals(const TMessage& other) const;

 protected:
  explicit TMessage(MessageType type) noexcept : msgType(type) {}
  TMessage(const TMessage&) = default;
  TMessage& operator=(const TMessage&) = default;

  // The body's size; throws EncodeError for a field too long for its length field.
  virtual std::int64_t BodyLength() const = 0;
  // Throws EncodeError when a field the body needs is absent.
  virtual void CheckEncodable() const {}
  // Writes the body; the writer is exactly BodyLength() bytes long.
  virtual void OnSerialize(SpanWriter& writer) = 0;
  // Reads the body; throws DecodeError (or SpanOutOfRange, reported as a truncation).
  virtual void OnDeserialize(SpanReader& reader) = 0;

  void ThrowIfDisposed() const;
  // The next length bytes of a length-prefixed field; DecodeError (BadLength)
  // when length is negative or more than what remains. Lengths are compared in 64 bits.
  ByteSpan TakeField(SpanReader& reader, std::int64_t length, const char* field) const {
    if (length < 0 || static_cast<std::uint64_t>(length) > reader.RemainSize()) {
      ThrowBadLength(field, length, reader.RemainSize());
    }
    return reader.ReadSpan(length);
  }
  // Sets `into` to a copy of `from`, reusing the buffer it already has.
  static void AssignBytes(std::optional<Bytes>& into, ByteSpan from) {
    if (into) {
      into->assign(from.begin(), from.end());
    } else {
      into.emplace(from.begin(), from.end());
    }
  }
  // Helpers for the bodies' decoders and encoders.
  [[noreturn, gnu::cold]] void ThrowBadLength(const char* field, std::int64_t length, std::size_t remain) const;
  [[noreturn, gnu::cold]] void ThrowAbsent(const char* field) const;
  [[noreturn, gnu::cold]] void ThrowTooLong(const char* field, std::size_t length, std::int64_t limit) const;

 private:
  bool _disposed = false;
};

}  // namespace NetEngine::session
