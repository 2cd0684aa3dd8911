#pragma once
// The history of a topic: the topic, then records up to the end of the message.
// Body: int16 topicLen; the topic; per record int32 recordLength (8 + n), int64 sequence, n bytes.

#include <optional>
#include <vector>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

// One history record.
struct QMessage {
  std::int64_t sequence = 0;
  // Required for encoding; at most 2^31 - 9 bytes.
  std::optional<Bytes> message;

  bool operator==(const QMessage&) const = default;
};

class ResendResponse final : public TMessage {
 public:
  ResendResponse() noexcept : TMessage(MessageType::ResendResponse) {}

  // As decoded; encoding writes the topic's own length instead and leaves this field alone.
  std::int16_t topicLen = 0;
  // Required for encoding; at most 32767 bytes.
  std::optional<Bytes> topic;
  std::vector<QMessage> historyMsg;

  static constexpr std::size_t kMaxTopicBytes = 32767;
  static constexpr std::size_t kMaxRecordBytes = 2147483647 - 8;

  const char* ClassName() const noexcept override { return "ResendResponse"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override;
  void CheckEncodable() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;

 private:
  [[noreturn, gnu::cold]] void ThrowBadRecord(std::int64_t recordLength, std::size_t remain, bool partialLength) const;
};

}  // namespace NetEngine::session
