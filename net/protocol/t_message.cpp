/*
 * Runs the encode and decode frame around the body hooks that each message class overrides.
 * Encoding validates before it writes: byteLength checks disposal and sizes, CheckEncodable checks
 * presence, and the destination is measured, all before the first byte goes out. Decoding reads
 * the header in the same order and turns a read past the end into a DecodeError. The Throw helpers
 * take the class name from ClassName(), so an error names the concrete message.
 */
#include "net/protocol/t_message.h"

#include <fmt/format.h>

#include <limits>
#include <typeinfo>

namespace NetEngine::session {

const char* MessageTypeName(MessageType type) noexcept {
  switch (type) {
    case MessageType::LogonRequest: return "LogonRequest";
    case MessageType::LogonReply: return "LogonReply";
    case MessageType::LogoutRequest: return "LogoutRequest";
    case MessageType::LogoutReply: return "LogoutReply";
    case MessageType::Request: return "Request";
    case MessageType::Response: return "Response";
    case MessageType::Subscribe: return "Subscribe";
    case MessageType::Publish: return "Publish";
    case MessageType::Unsubscribe: return "Unsubscribe";
    case MessageType::ResendRequest: return "ResendRequest";
    case MessageType::ResendResponse: return "ResendResponse";
    case MessageType::RoomMsg: return "RoomMsg";
    case MessageType::Ping: return "Ping";
    case MessageType::Pong: return "Pong";
  }
  // Reached for a value not listed above, which a decoded type byte can produce; ToString then
  // prints the number.
  return nullptr;
}

std::string ToString(MessageType type) {
  const char* name = MessageTypeName(type);
  return name ? std::string(name) : std::to_string(static_cast<unsigned>(type));
}

std::int32_t TMessage::SerializeTo(MutableByteSpan destination) {
  const std::int32_t length = byteLength();  // also checks disposal and the length fields
  // Must come before OnSerialize, whose overrides dereference their optional fields without a
  // check.
  CheckEncodable();
  const auto size = static_cast<std::size_t>(length);
  if (destination.size() < size) {
    detail::ThrowSpanOutOfRange("write", 0, length, destination.size());
  }
  // The writer covers exactly the computed size, so a body that writes more than BodyLength()
  // announced throws instead of running on into the rest of destination.
  SpanWriter writer(destination.first(size), false);
  writer.WriteByte(static_cast<std::uint8_t>(msgType));
  writer.WriteInt32(userId);
  writer.WriteInt32(msgIdx);
  OnSerialize(writer);
  return static_cast<std::int32_t>(writer.Position());
}

void TMessage::DeserializeFrom(ByteSpan span) {
  SpanReader reader(span, false);
  try {
    msgType = static_cast<MessageType>(reader.ReadByte());
    userId = reader.ReadInt32();
    msgIdx = reader.ReadInt32();
    OnDeserialize(reader);
  } catch (const SpanOutOfRange&) {
    // A 5-byte span ends up here: it holds the type and userId, but msgIdx runs past the end.
    // Fields read before the failure keep their new values.
    throw DecodeError(DecodeFault::Truncated,
                      fmt::format("{} message of {} bytes is truncated", ClassName(), span.size()));
  }
}

std::int32_t TMessage::byteLength() const {
  ThrowIfDisposed();
  // Summed in 64 bits so that an oversized total is seen instead of wrapping: a body of 2147483639
  // bytes makes 2147483648 and is refused, while one byte less just fits.
  const std::int64_t total = kHeaderLength + BodyLength();
  if (total > std::numeric_limits<std::int32_t>::max()) {
    throw EncodeError(fmt::format("{} message of {} bytes exceeds the {} bytes one frame can carry", ClassName(),
                                  total, std::numeric_limits<std::int32_t>::max()));
  }
  return static_cast<std::int32_t>(total);
}

void TMessage::Dispose() {
  ThrowIfDisposed();
  _disposed = true;
}

std::string TMessage::ToString() const {
  ThrowIfDisposed();
  // The qualifier is needed because the member ToString hides the free function of that name here.
  return fmt::format("Type:{}, userId:{}, index:{}", session::ToString(msgType), userId, msgIdx);
}

bool TMessage::Equals(const TMessage& other) const {
  // Comparing the exact dynamic types is what lets each override static_cast other to its own
  // class after this returns true.
  return typeid(*this) == typeid(other) && msgType == other.msgType && userId == other.userId &&
         msgIdx == other.msgIdx;
}

void TMessage::ThrowIfDisposed() const {
  if (_disposed) throw ObjectDisposedError(ClassName());
}

void TMessage::ThrowBadLength(const char* field, std::int64_t length, std::size_t remain) const {
  throw DecodeError(DecodeFault::BadLength,
                    length < 0 ? fmt::format("{} {} length {} is negative", ClassName(), field, length)
                               : fmt::format("{} {} length {} exceeds the {} bytes that remain", ClassName(), field,
                                             length, remain));
}

void TMessage::ThrowAbsent(const char* field) const {
  throw EncodeError(fmt::format("{} cannot be encoded without its {}", ClassName(), field));
}

void TMessage::ThrowTooLong(const char* field, std::size_t length, std::int64_t limit) const {
  throw EncodeError(fmt::format("{} {} of {} bytes exceeds the {} bytes its length field can express", ClassName(),
                                field, length, limit));
}

}  // namespace NetEngine::session
