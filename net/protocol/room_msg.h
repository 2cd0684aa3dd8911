#pragma once
// A message to a room member.
// Body: int32 roomID; int32 senderID; int32 receiverID; unsigned byte n; n op-code
// bytes (none when n is 0); the message, all remaining bytes.

#include <optional>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class RoomMsg final : public TMessage {
 public:
  RoomMsg() noexcept : TMessage(MessageType::RoomMsg) {}

  std::int32_t roomID = 0;
  std::int32_t senderID = 0;
  std::int32_t receiverID = 0;
  // The length byte as decoded; encoding writes opCode's own length and leaves this field alone.
  std::int32_t opCodeLength = 0;
  // Required for encoding (an empty one encodes as n = 0); at most 255 bytes. Decoding n = 0 leaves it absent.
  std::optional<Bytes> opCode;
  // Required for encoding.
  std::optional<Bytes> message;

  static constexpr std::size_t kMaxOpCodeBytes = 255;

  const char* ClassName() const noexcept override { return "RoomMsg"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override;
  void CheckEncodable() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

}  // namespace NetEngine::session
