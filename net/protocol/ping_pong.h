#pragma once
// Latency probes. Body: int64 sequence; int64 timestamp (Unix milliseconds).
// A Pong echoes the timestamp of the Ping it answers.

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class Ping final : public TMessage {
 public:
  Ping() noexcept : TMessage(MessageType::Ping) {}

  std::int64_t sequence = 0;
  std::int64_t timestamp = 0;

  const char* ClassName() const noexcept override { return "Ping"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override { return 16; }
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

class Pong final : public TMessage {
 public:
  Pong() noexcept : TMessage(MessageType::Pong) {}

  std::int64_t sequence = 0;
  std::int64_t timestamp = 0;

  const char* ClassName() const noexcept override { return "Pong"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override { return 16; }
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;
};

}  // namespace NetEngine::session
