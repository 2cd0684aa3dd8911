#include "net/protocol/ping_pong.h"

namespace NetEngine::session {

bool Ping::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const Ping&>(other);
  return sequence == o.sequence && timestamp == o.timestamp;
}

void Ping::OnSerialize(SpanWriter& writer) {
  writer.WriteInt64(sequence);
  writer.WriteInt64(timestamp);
}

void Ping::OnDeserialize(SpanReader& reader) {
  sequence = reader.ReadInt64();
  timestamp = reader.ReadInt64();
}

bool Pong::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const Pong&>(other);
  return sequence == o.sequence && timestamp == o.timestamp;
}

void Pong::OnSerialize(SpanWriter& writer) {
  writer.WriteInt64(sequence);
  writer.WriteInt64(timestamp);
}

void Pong::OnDeserialize(SpanReader& reader) {
  sequence = reader.ReadInt64();
  timestamp = reader.ReadInt64();
}

}  // namespace NetEngine::session
