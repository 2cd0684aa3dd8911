#pragma once
// A request for the history of a topic between two sequence numbers.
// Body: int64 from; int64 to; int16 topicLength; the topic.

#include <optional>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class ResendRequest final : public TMessage {
 public:
  ResendRequest() noexcept : TMessage(MessageType::ResendRequest) {}

  std::int64_t from = 0;
  std::int64_t to = 0;
  // Set to the topic's length by every encode.
  std::int16_t topicLength = 0;
  // Required for encoding; at most 32767 bytes.
  std::optional<Bytes> topic;

  static constexpr std::size_t kMaxTopicBytes = 32767;

  const char* ClassName() const noexcept override { return "ResendRequest"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override;
  void CheckEncodable() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

}  // namespace NetEngine::session
