#pragma once
// FramePool: recycled memory for the short-lived pieces of every Task, its
// coroutine frame and its shared outcome, so a steady stream of awaits makes no
// heap allocation once the pool is warm.
//
// Blocks come in power-of-two size classes from 64 bytes to 4 KiB; bigger
// requests go to the heap each time. Each thread keeps a cache of idle blocks
// per class. A block may be freed on another thread than the one that took it
// (a frame finishes where its task completes): it joins the freeing thread's
// cache, and a cache that grows past its cap hands half of it to a shared list
// under a lock, from which a thread whose cache ran dry takes a batch. A
// thread's cache goes back to the shared list when the thread ends.
//
// AddressSanitizer builds keep the pool and poison every idle block, so a use
// after free of a pooled frame is still reported.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace VK::Async::detail {

class FramePool {
 public:
  static constexpr std::size_t kMinBlock = 64;
  static constexpr std::size_t kMaxBlock = 4096;
  static constexpr int kClasses = 7;  // 64 .. 4096

  // At least `size` bytes aligned for any ordinary type; never null (throws bad_alloc).
  static void* Allocate(std::size_t size);
  // Gives back a block from Allocate; `size` is the size it was asked for.
  static void Free(void* block, std::size_t size) noexcept;

  // Blocks taken from the heap for the pool so far, every class and thread (diagnostics).
  static std::uint64_t HeapBlocks();
  // The size class of a request, -1 when it is served by the heap directly.
  static int ClassOf(std::size_t size);
};

// An allocator over FramePool, for allocate_shared of task outcomes.
template <class T>
struct FramePoolAllocator {
  using value_type = T;
  FramePoolAllocator() = default;
  template <class U>
  FramePoolAllocator(const FramePoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(FramePool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FramePool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const FramePoolAllocator<U>&) const noexcept {
    return true;
  }
};

// A shared object whose object and control block live in one pooled block.
template <class T, class... Args>
std::shared_ptr<T> MakePooledShared(Args&&... args) {
  return std::allocate_shared<T>(FramePoolAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace VK::Async::detail
