#include "net/protocol/publish.h"

namespace NetEngine::session {

bool Publish::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const Publish&>(other);
  return senderID == o.senderID && sequence == o.sequence &&
         topicLength == o.topicLength && topic == o.topic && message == o.message;
}

std::int64_t Publish::BodyLength() const {
  const std::size_t t = topic ? topic->size() : 0;
  if (t > kMaxTopicBytes) ThrowTooLong("topic", t, kMaxTopicBytes);
  return 14 + static_cast<std::int64_t>(t) + (message ? static_cast<std::int64_t>(message->size()) : 0);
}

void Publish::CheckEncodable() const {
  if (!topic) ThrowAbsent("topic");
  if (!message) ThrowAbsent("message");
}

void Publish::OnSerialize(SpanWriter& writer) {
  topicLength = static_cast<std::int16_t>(topic->size());
  writer.WriteInt32(senderID);
  writer.WriteInt64(sequence);
  writer.WriteInt16(topicLength);
  writer.WriteBytes(*topic);
  writer.WriteBytes(*message);
}

void Publish::OnDeserialize(SpanReader& reader) {
  senderID = reader.ReadInt32();
  sequence = reader.ReadInt64();
  topicLength = reader.ReadInt16();
  AssignBytes(topic, TakeField(reader, topicLength, "topic"));
  AssignBytes(message, reader.ReadSpan(static_cast<std::int64_t>(reader.RemainSize())));
}

}  // namespace NetEngine::session
