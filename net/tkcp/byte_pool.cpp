/*
 * Lends byte blocks and takes them back in a cycle: Rent pops a parked block of the right class or
 * makes one, and disposing its owner leads through Block::Dispose to Return. The mutex guards only
 * the free lists; allocation and the outstanding count stay outside it.
 */
#include "net/tkcp/byte_pool.h"

#include <memory>

#include "platform/engine/base/errors.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TKCP_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TKCP_POOL_BYPASS 1
#endif
#endif

namespace TKCP {

struct BytePool::Block final : kcp::IMemoryOwner {
  Block(BytePool* p, int c, std::size_t capacity) : pool(p), klass(c), bytes(new std::uint8_t[capacity]) {}
  // Spans the length last asked for, not the capacity: a rent of 100 shows 100 bytes of a 128-byte
  // block.
  std::span<std::uint8_t> Memory() override { return {bytes.get(), size}; }
  void Dispose() override { pool->Return(this); }

  BytePool* pool;
  int klass;  // -1: outside the size classes
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

// Frees parked blocks only. A lent block points back here, so it must be returned before the pool
// goes.
BytePool::~BytePool() {
  for (auto& list : free_)
    for (Block* b : list) delete b;
}

BytePool& BytePool::Shared() {
  // Never destroyed: owners may be disposed by threads that outlive static destruction.
  static BytePool* pool = new BytePool();
  return *pool;
}

// Picks the smallest class that fits: 0 and 64 give class 0, 65 gives class 1 (128 bytes).
int BytePool::ClassOf(std::size_t length) {
  std::size_t capacity = 64;
  for (int c = 0; c < kClasses; ++c, capacity <<= 1)
    if (length <= capacity) return c;
  return -1;
}

kcp::BufferOwner BytePool::Rent(int length) {
  if (length < 0) throw engine::ArgumentOutOfRangeError("minimumLength");
  const std::size_t n = static_cast<std::size_t>(length);
  const int klass = ClassOf(n);
  Block* block = nullptr;
#ifndef TKCP_POOL_BYPASS
  if (klass >= 0) {
    std::lock_guard lock(mutex_);
    auto& list = free_[static_cast<std::size_t>(klass)];
    if (!list.empty()) {
      block = list.back();
      list.pop_back();
    }
  }
#endif
  if (!block) block = new Block(this, klass, klass >= 0 ? (std::size_t{64} << klass) : n);
  block->size = n;
  outstanding_.fetch_add(1, std::memory_order_relaxed);
  return kcp::BufferOwner(block);
}

void BytePool::Return(Block* block) {
  outstanding_.fetch_sub(1, std::memory_order_relaxed);
#ifndef TKCP_POOL_BYPASS
  if (block->klass >= 0) {
    std::lock_guard lock(mutex_);
    free_[static_cast<std::size_t>(block->klass)].push_back(block);
    return;
  }
#endif
  delete block;
}

}  // namespace TKCP
