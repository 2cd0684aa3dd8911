// Decompression and text decoding of arbitrary bytes: either a result within
// the output cap or a thrown error, never a crash.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "boot/data/text_encoding.h"
#include "boot/data/zip_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kCap = std::size_t{8} << 20;
  ZipUtil::SetMaxOutputBytes(kCap);
  const std::span<const std::uint8_t> in(data, size);
  try {
    auto out = ZipUtil::Decompress(in);
    if (out.size() > kCap) __builtin_trap();
  } catch (const std::exception&) {
  }
  for (auto e : {boot::text::Encoding::Utf8, boot::text::Encoding::Utf16LE, boot::text::Encoding::Utf32BE})
    (void)boot::text::Decode(in, e);
  (void)boot::text::DecodeDetectingBom(in);
  return 0;
}
