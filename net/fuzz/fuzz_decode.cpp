// Decodes arbitrary bytes as one message. A decode may only fail with
// DecodeError; a decoded message that can be encoded again must give the same
// message back, in exactly byteLength() bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/protocol/bin_utils.h"
#include "net/protocol/frame.h"
#include "net/protocol/message_factory.h"
#include "net/protocol/messages.h"

using namespace NetEngine;
using namespace NetEngine::session;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteSpan input(data, size);
  if (size <= 64) (void)BinUtils::getHex(input);

  std::shared_ptr<TMessage> message;
  try {
    message = MessageFactory::fromMemory(input);
  } catch (const DecodeError&) {
    return 0;
  }
  (void)message->ToString();

  std::int32_t length = 0;
  std::vector<std::uint8_t> encoded;
  try {
    length = message->byteLength();
    encoded.resize(static_cast<std::size_t>(length));
    if (message->SerializeTo(encoded) != length) __builtin_trap();
  } catch (const EncodeError&) {
    return 0;  // e.g. a room message without op code: decodable, not encodable
  }
  if (static_cast<std::size_t>(length) > size) __builtin_trap();  // re-encoding never grows a message

  const std::shared_ptr<TMessage> again = MessageFactory::fromMemory(encoded);
  if (!again->Equals(*message)) __builtin_trap();

  message->Dispose();
  try {
    (void)message->byteLength();
    __builtin_trap();
  } catch (const ObjectDisposedError&) {
  }
  return 0;
}
