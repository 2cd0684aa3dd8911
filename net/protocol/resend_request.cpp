/*
 * Supplies the body that TMessage wraps in its 9-byte header: on encoding, BodyLength bounds the
 * topic and CheckEncodable demands it before OnSerialize dereferences it.
 */
#include "net/protocol/resend_request.h"

namespace NetEngine::session {

bool ResendRequest::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const ResendRequest&>(other);
  return from == o.from && to == o.to && topicLength == o.topicLength &&
         topic == o.topic;
}

std::int64_t ResendRequest::BodyLength() const {
  const std::size_t t = topic ? topic->size() : 0;
  if (t > kMaxTopicBytes) ThrowTooLong("topic", t, kMaxTopicBytes);
  // 18 is two 8-byte sequence numbers plus the 2-byte topic length, so a 5-byte topic gives 23. An
  // absent topic counts as 0 and is refused later, by CheckEncodable.
  return 18 + static_cast<std::int64_t>(t);
}

void ResendRequest::CheckEncodable() const {
  if (!topic) ThrowAbsent("topic");
}

void ResendRequest::OnSerialize(SpanWriter& writer) {
  // The cast cannot overflow: SerializeTo has already called BodyLength, which rejects more than
  // 32767 bytes.
  topicLength = static_cast<std::int16_t>(topic->size());
  writer.WriteInt64(from);
  writer.WriteInt64(to);
  writer.WriteInt16(topicLength);
  writer.WriteBytes(*topic);
}

void ResendRequest::OnDeserialize(SpanReader& reader) {
  from = reader.ReadInt64();
  to = reader.ReadInt64();
  topicLength = reader.ReadInt16();
  const ByteSpan t = TakeField(reader, topicLength, "topic");
  topic.emplace(t.begin(), t.end());
}

}  // namespace NetEngine::session
