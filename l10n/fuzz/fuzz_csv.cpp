// String tables come from bundles and downloads: decoding never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "l10n/csv_decoder.h"
#include "l10n/decoder_impl.h"

// A decoding error is an accepted outcome here; the bare decoder is then run to the end of the
// same text and its results are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ULocalization::DecoderImpl::CSVDecode(text);
  } catch (const std::exception&) {
  }
  ULocalization::CSVDecoder decoder(text);
  std::vector<std::string> words;
  while (decoder.ReadLineNoAlloc(words)) {
    // AddRecord reads the first word without a check, so no record may be empty.
    if (words.empty()) __builtin_trap();
  }
  const float p = decoder.progress();
  // The negated test catches NaN too.
  if (!(p >= 0.0f && p <= 1.0f)) __builtin_trap();
  return 0;
}
