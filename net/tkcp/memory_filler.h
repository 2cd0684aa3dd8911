#pragma once
// MemoryFiller: a send unit of a byte count and a callback that writes exactly
// that many bytes into the block it is given. The transport rents the block and
// the filler writes the frame in place, once.

#include <cstdint>
#include <span>

namespace TKCP {

class MemoryFiller {
 public:
  using FillFn = void (*)(std::span<std::uint8_t> block, void* state);

  MemoryFiller(std::int32_t size, FillFn filler, void* state) : _size(size), _filler(filler), _state(state) {}

  std::int32_t size() const { return _size; }
  void Fill(std::span<std::uint8_t> block) const {
    if (_filler) _filler(block, _state);
  }

 private:
  std::int32_t _size;
  FillFn _filler;
  void* _state;
};

}  // namespace TKCP
