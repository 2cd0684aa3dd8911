#pragma once
// A request: an optional ISO-8859-1 op code (at most 255 bytes) and the message bytes.
// Body: unsigned byte n; n op-code bytes (none when n is 0); the message, all remaining bytes.

#include <optional>
#include <string>
#include <utility>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class Request final : public TMessage {
 public:
  Request() noexcept : TMessage(MessageType::Request) {}

  // Required for encoding.
  std::optional<Bytes> message;

  // The op code, a UTF-8 host string; absent and empty both encode as n = 0,
  // and decoding n = 0 leaves it absent.
  const std::optional<std::string>& opCode() const noexcept { return _opCode; }
  void opCode(std::optional<std::string> value) { _opCode = std::move(value); }

  static constexpr std::size_t kMaxOpCodeBytes = 255;

  const char* ClassName() const noexcept override { return "Request"; }
  bool Equals(const TMessage& other) const override;

 protected:
  std::int64_t BodyLength() const override;
  void CheckEncodable() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;

 private:
  std::size_t OpCodeBytes() const;
  std::optional<std::string> _opCode;
};

}  // namespace NetEngine::session
