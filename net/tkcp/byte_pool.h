#pragma once
// BytePool: the shared pool of byte blocks both transports rent from. A block
// is lent as a kcp::BufferOwner whose memory is exactly the length asked for;
// disposing the owner parks the block for reuse. Blocks come in power-of-two
// size classes from 64 bytes to 1 MiB (bigger ones are made and freed each
// time), so steady traffic allocates nothing. Safe from any thread.
//
// Sanitizer builds free blocks instead of parking them, so a use after
// disposal is caught.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/kcp/buffer_owner.h"

namespace TKCP {

class BytePool {
 public:
  BytePool() = default;
  ~BytePool();
  BytePool(const BytePool&) = delete;
  BytePool& operator=(const BytePool&) = delete;

  // The process-wide pool.
  static BytePool& Shared();

  // A block of exactly `length` bytes (contents unspecified); a negative
  // length throws an argument error.
  kcp::BufferOwner Rent(int length);

  // Blocks lent and not yet disposed.
  std::int64_t Outstanding() const { return outstanding_.load(std::memory_order_relaxed); }

 private:
  struct Block;
  static constexpr int kClasses = 15;  // 64 B .. 1 MiB
  static int ClassOf(std::size_t length);
  void Return(Block* block);

  std::mutex mutex_;
  std::array<std::vector<Block*>, kClasses> free_{};
  std::atomic<std::int64_t> outstanding_{0};
};

}  // namespace TKCP
