#pragma once
// Messages whose body is one raw payload: all the bytes after the header.

#include <optional>
#include <utility>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class RawPayloadMessage : public TMessage {
 public:
  // The payload; absent encodes as the header alone, and decoding always gives
  // a payload (empty when no byte follows the header).
  const std::optional<Bytes>& payload() const noexcept { return _payload; }
  std::optional<Bytes>& payload() noexcept { return _payload; }
  void payload(std::optional<Bytes> value) { _payload = std::move(value); }

  bool Equals(const TMessage& other) const override;

 protected:
  explicit RawPayloadMessage(MessageType type) noexcept : TMessage(type) {}
  std::int64_t BodyLength() const override;
  void OnSerialize(SpanWriter& writer) override;
  void OnDeserialize(SpanReader& reader) override;

 private:
  std::optional<Bytes> _payload;
};

#define NETENGINE_RAW_PAYLOAD_MESSAGE(Name)                                  \
  class Name final : public RawPayloadMessage {                              \
   public:                                                                   \
    Name() noexcept : RawPayloadMessage(MessageType::Name) {}                \
    const char* ClassName() const noexcept override { return #Name; }        \
  }

NETENGINE_RAW_PAYLOAD_MESSAGE(LogonRequest);   // client to server
NETENGINE_RAW_PAYLOAD_MESSAGE(LogonReply);     // server to client
NETENGINE_RAW_PAYLOAD_MESSAGE(LogoutRequest);  // server to client: a kick
NETENGINE_RAW_PAYLOAD_MESSAGE(LogoutReply);    // client to server; empty when it answers a kick
NETENGINE_RAW_PAYLOAD_MESSAGE(Response);       // both ways
NETENGINE_RAW_PAYLOAD_MESSAGE(Subscribe);      // client to server; the payload is the topic, ISO-8859-1
NETENGINE_RAW_PAYLOAD_MESSAGE(Unsubscribe);    // client to server; the payload is the topic, ISO-8859-1

#undef NETENGINE_RAW_PAYLOAD_MESSAGE

}  // namespace NetEngine::session
