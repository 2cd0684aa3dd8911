#include "net/protocol/raw_payload_message.h"

namespace NetEngine::session {

bool RawPayloadMessage::Equals(const TMessage& other) const {
  return TMessage::Equals(other) && _payload == static_cast<const RawPayloadMessage&>(other)._payload;
}

std::int64_t RawPayloadMessage::BodyLength() const {
  return _payload ? static_cast<std::int64_t>(_payload->size()) : 0;
}

void RawPayloadMessage::OnSerialize(SpanWriter& writer) {
  if (_payload) writer.WriteBytes(*_payload);
}

void RawPayloadMessage::OnDeserialize(SpanReader& reader) {
  AssignBytes(_payload, reader.ReadSpan(static_cast<std::int64_t>(reader.RemainSize())));
}

}  // namespace NetEngine::session
