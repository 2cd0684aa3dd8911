#include "net/protocol/ping_pong.h"

namespace NetEngine::session {

bool ProbeMessage::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;  // also checks the class
  const auto& o = static_cast<const ProbeMessage&>(other);
  return sequence == o.sequence && timestamp == o.timestamp;
}

void ProbeMessage::OnSerialize(SpanWriter& writer) {
  writer.WriteInt64(sequence);
  writer.WriteInt64(timestamp);
}

void ProbeMessage::OnDeserialize(SpanReader& reader) {
  sequence = reader.ReadInt64();
  timestamp = reader.ReadInt64();
}

}  // namespace NetEngine::session
