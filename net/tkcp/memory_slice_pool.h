#pragma once
// MemorySlicePool and MemoryOwnerSlicer: a received message travels to its
// reader as a slice of the block it was received into, without a copy. The
// slicer holds the whole block's owner and exposes [start, start + length);
// disposing the slicer disposes the block and parks the slicer in its pool.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "net/tkcp/socket_error.h"
#include "platform/kcp/buffer_owner.h"

namespace TKCP {

class MemorySlicePool;

class MemoryOwnerSlicer final : public kcp::IMemoryOwner {
 public:
  explicit MemoryOwnerSlicer(MemorySlicePool* pool) : _pool(pool) {}

  // Takes over `base` and exposes the slice; throws when still holding a block.
  void Wrap(kcp::BufferOwner base, int start, int length);
  std::span<std::uint8_t> Memory() override;
  // Disposes the block and goes back to the pool; a second dispose throws.
  void Dispose() override;

 private:
  kcp::BufferOwner _base;
  std::span<std::uint8_t> _memory;
  MemorySlicePool* _pool;
};

class MemorySlicePool {
 public:
  MemorySlicePool() = default;
  ~MemorySlicePool();
  MemorySlicePool(const MemorySlicePool&) = delete;
  MemorySlicePool& operator=(const MemorySlicePool&) = delete;

  static MemorySlicePool& Share();

  // A slice of `raw`'s memory; the slice owns `raw` from now on.
  kcp::BufferOwner Slice(kcp::BufferOwner raw, int start, int length);
  void Return(MemoryOwnerSlicer* item);

  // Slicers made so far (parked or in use).
  std::size_t Made() const;

 private:
  mutable std::mutex _lock;
  std::vector<MemoryOwnerSlicer*> _stack;
  std::vector<MemoryOwnerSlicer*> _all;
};

}  // namespace TKCP
