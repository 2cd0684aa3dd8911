// Feeds arbitrary bytes to the client's receive path as one byte stream: each
// frame's length is read and checked against the cap and the 9-byte header,
// the message is decoded and handled as the channel handles it (a server
// request or kick is answered at once with a frame built in place). A bad
// length or body may only fail with DecodeError, and it ends the stream, as it
// ends the connection.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/protocol/frame.h"
#include "net/protocol/message_factory.h"
#include "net/protocol/messages.h"

using namespace NetEngine;
using namespace NetEngine::session;

namespace {

constexpr std::int32_t kCap = 64 * 1024;

void Answer(TMessage& reply, std::vector<std::uint8_t>& out) {
  const std::int64_t size = FrameLength(reply);
  out.resize(static_cast<std::size_t>(size));
  if (WriteFrame(reply, out) != size) __builtin_trap();
  if (ReadFrameLength(ByteSpan(out.data(), kFramePrefixLength), kCap) + 4 != size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  Response response;
  LogoutReply logoutReply;
  std::size_t at = 0;
  try {
    while (size - at >= kFramePrefixLength) {
      const std::int32_t length = ReadFrameLength(ByteSpan(data + at, kFramePrefixLength), kCap);
      at += kFramePrefixLength;
      if (length < TMessage::kHeaderLength) return 0;  // the connection ends
      if (static_cast<std::size_t>(length) > size - at) return 0;  // the rest never arrives
      std::shared_ptr<TMessage> message = MessageFactory::fromMemory(ByteSpan(data + at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
      switch (message->msgType) {
        case MessageType::Request:
          response.userId = 7;
          response.msgIdx = message->msgIdx;
          Answer(response, out);
          break;
        case MessageType::LogoutRequest:
          logoutReply.userId = 7;
          logoutReply.msgIdx = message->msgIdx;
          Answer(logoutReply, out);
          break;
        default: (void)message->ToString(); break;
      }
      if (auto* raw = dynamic_cast<RawPayloadMessage*>(message.get()); raw && raw->payload()) {
        if (raw->payload()->size() > static_cast<std::size_t>(length)) __builtin_trap();
      }
      message->Dispose();
    }
  } catch (const DecodeError&) {
    return 0;  // the connection ends
  }
  return 0;
}
