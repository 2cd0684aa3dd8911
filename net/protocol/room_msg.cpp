/*
 * Encodes and decodes a room message whose op code has a one-byte length and whose payload has
 * none. The payload must therefore come last: decoding gives it whatever remains, which may be
 * nothing. Both byte fields are refilled through AssignBytes, so a reused message can keep their
 * buffers.
 */
#include "net/protocol/room_msg.h"

namespace NetEngine::session {

bool RoomMsg::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const RoomMsg&>(other);
  return roomID == o.roomID && senderID == o.senderID && receiverID == o.receiverID &&
         opCodeLength == o.opCodeLength && opCode == o.opCode && message == o.message;
}

std::int64_t RoomMsg::BodyLength() const {
  const std::size_t n = opCode ? opCode->size() : 0;
  if (n > kMaxOpCodeBytes) ThrowTooLong("opCode", n, kMaxOpCodeBytes);
  // 13 is three 4-byte ids plus the op-code length byte; a 2-byte op code and a 10-byte message
  // give 25.
  return 13 + static_cast<std::int64_t>(n) + (message ? static_cast<std::int64_t>(message->size()) : 0);
}

void RoomMsg::CheckEncodable() const {
  if (!opCode) ThrowAbsent("opCode");
  if (!message) ThrowAbsent("message");
}

void RoomMsg::OnSerialize(SpanWriter& writer) {
  writer.WriteInt32(roomID);
  writer.WriteInt32(senderID);
  writer.WriteInt32(receiverID);
  writer.WriteByte(static_cast<std::uint8_t>(opCode->size()));
  writer.WriteBytes(*opCode);
  writer.WriteBytes(*message);
}

void RoomMsg::OnDeserialize(SpanReader& reader) {
  roomID = reader.ReadInt32();
  senderID = reader.ReadInt32();
  receiverID = reader.ReadInt32();
  const std::uint8_t n = reader.ReadByte();
  opCodeLength = n;
  if (n != 0) {
    AssignBytes(opCode, TakeField(reader, n, "opCode"));
  } else {
    // Without this, a reused message would keep the op code of its previous decode.
    opCode.reset();
  }
  AssignBytes(message, reader.ReadSpan(static_cast<std::int64_t>(reader.RemainSize())));
}

}  // namespace NetEngine::session
