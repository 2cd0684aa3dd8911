#pragma once
// 16-bit tokens for pooled asynchronous handles. 0 is never issued, so a
// handle whose token is 0 is a released one.

#include <cstdint>

namespace VK::Async::CompilerServices {

class TokenAllocator {
 public:
  // 1, 2, ..., 32767, -32768, ..., -1, then 1 again; never 0.
  int16_t Next() {
    uint16_t next = static_cast<uint16_t>(static_cast<uint16_t>(_token) + 1u);
    if (next == 0) next = 1;
    _token = static_cast<int16_t>(next);
    return _token;
  }

 private:
  int16_t _token = 0;
};

}  // namespace VK::Async::CompilerServices
