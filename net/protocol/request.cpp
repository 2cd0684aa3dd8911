#include "net/protocol/request.h"

#include "net/protocol/bin_utils.h"

namespace NetEngine::session {

bool Request::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const Request&>(other);
  return message == o.message && _opCode == o._opCode;
}

std::size_t Request::OpCodeBytes() const {
  const std::size_t n = _opCode ? BinUtils::getByteCount(*_opCode) : 0;
  if (n > kMaxOpCodeBytes) ThrowTooLong("opCode", n, kMaxOpCodeBytes);
  return n;
}

std::int64_t Request::BodyLength() const {
  return 1 + static_cast<std::int64_t>(OpCodeBytes()) +
         (message ? static_cast<std::int64_t>(message->size()) : 0);
}

void Request::CheckEncodable() const {
  if (!message) ThrowAbsent("message");
}

void Request::OnSerialize(SpanWriter& writer) {
  const std::size_t n = OpCodeBytes();
  writer.WriteByte(static_cast<std::uint8_t>(n));
  if (n != 0) BinUtils::toBytes(*_opCode, writer.Reserve(n));
  writer.WriteBytes(*message);
}

void Request::OnDeserialize(SpanReader& reader) {
  const std::uint8_t n = reader.ReadByte();
  if (n != 0) {
    _opCode = BinUtils::fromSpan(TakeField(reader, n, "opCode"));
  } else {
    _opCode.reset();
  }
  AssignBytes(message, reader.ReadSpan(static_cast<std::int64_t>(reader.RemainSize())));
}

}  // namespace NetEngine::session
