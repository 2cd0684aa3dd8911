#pragma once
// Latency probes. Body: int64 sequence; int64 timestamp (Unix milliseconds).
// A Pong echoes the timestamp of the Ping it answers.

#include "net/protocol/t_message.h"

namespace NetEngine::session {

// The body that Ping and Pong share.
class ProbeMessage : public TMessage {
 public:
  std::int64_t sequence = 0;
  std::int64_t timestamp = 0;

  bool Equals(const TMessage& other) const override;

 protected:
  explicit ProbeMessage(MessageType type) noexcept : TMessage(type) {}
  std::int64_t BodyLength() const override { return 16; }
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

class Ping final : public ProbeMessage {
 public:
  Ping() noexcept : ProbeMessage(MessageType::Ping) {}
  const char* ClassName() const noexcept override { return "Ping"; }
};

class Pong final : public ProbeMessage {
 public:
  Pong() noexcept : ProbeMessage(MessageType::Pong) {}
  const char* ClassName() const noexcept override { return "Pong"; }
};

}  // namespace NetEngine::session
