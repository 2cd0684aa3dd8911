#pragma once
// A message published on a topic.
// Body: int32 senderID; int64 sequence; int16 topicLength; the topic; the message, all remaining bytes.

#include <optional>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class Publish final : public TMessage {
 public:
  Publish() noexcept : TMessage(MessageType::Publish) {}

  std::int32_t senderID = 0;
  std::int64_t sequence = 0;
  // Set to the topic's length by every encode.
  std::int16_t topicLength = 0;
  // Required for encoding; at most 32767 bytes.
  std::optional<Bytes> topic;
  // Required for encoding.
  std::optional<Bytes> message;

  static constexpr std::size_t kMaxTopicBytes = 32767;

  const char* ClassName() const noexcept override { return "Publish"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override;
  void CheckEncodable() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

}  // namespace NetEngine::session
