#include "core/async/frame_pool.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TARN_FRAME_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_FRAME_POOL_POISON 1
#endif
#endif

#ifdef TARN_FRAME_POOL_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace VK::Async::detail {

namespace {

// How many idle blocks of one class a thread keeps before it hands half of
// them to the shared list, and how many it takes from there at once.
constexpr int kCacheCap = 256;
constexpr int kBatch = kCacheCap / 2;
// The shared list keeps at most 4 MiB of each class (4,096 blocks of 1 KiB:
// a burst of a thousand sends in flight fits); the rest goes back to the heap.
constexpr std::size_t kSharedBytesCap = std::size_t{4} << 20;

std::size_t BlockSize(int klass) { return FramePool::kMinBlock << klass; }

// Idle blocks are poisoned whole; the lists keep their addresses outside the
// blocks, so the leak checker still sees every idle block as reachable.
void Poison(void* block, int klass) {
#ifdef TARN_FRAME_POOL_POISON
  ASAN_POISON_MEMORY_REGION(block, BlockSize(klass));
#else
  (void)block;
  (void)klass;
#endif
}
void Unpoison(void* block, int klass) {
#ifdef TARN_FRAME_POOL_POISON
  ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(klass));
#else
  (void)block;
  (void)klass;
#endif
}

// A thread's idle blocks of one class: a fixed stack, so the cache itself never allocates.
struct LocalList {
  std::array<void*, kCacheCap + 1> items{};
  int count = 0;

  void Push(void* block, int klass) {
    Poison(block, klass);
    items[static_cast<std::size_t>(count++)] = block;
  }
  void* Pop(int klass) {
    if (count == 0) return nullptr;
    void* block = items[static_cast<std::size_t>(--count)];
    Unpoison(block, klass);
    return block;
  }
};

// The shared idle blocks of one class (they stay poisoned while they move).
struct SharedList {
  std::vector<void*> items;

  int Count() const { return static_cast<int>(items.size()); }
  void Push(void* block, int klass) {
    Poison(block, klass);
    items.push_back(block);
  }
  void* Pop(int klass) {
    if (items.empty()) return nullptr;
    void* block = items.back();
    items.pop_back();
    Unpoison(block, klass);
    return block;
  }
  // Moves up to `n` blocks into a thread's list.
  void MoveTo(LocalList& into, int n) {
    while (n-- > 0 && !items.empty() && into.count <= kCacheCap) {
      into.items[static_cast<std::size_t>(into.count++)] = items.back();
      items.pop_back();
    }
  }
  // Takes `n` blocks from a thread's list.
  void TakeFrom(LocalList& from, int n) {
    while (n-- > 0 && from.count > 0) items.push_back(from.items[static_cast<std::size_t>(--from.count)]);
  }
};

struct Shared {
  std::mutex mutex;
  std::array<SharedList, FramePool::kClasses> lists{};
  std::atomic<std::uint64_t> heapBlocks{0};
};

Shared& Global() {
  // Never destroyed: threads may free blocks while the process ends.
  static Shared* shared = new Shared();
  return *shared;
}

struct Cache;
// Set once the thread's cache is gone: frees made later by the thread's
// other exit-time destructors go to the shared list.
thread_local bool t_cacheGone = false;

struct Cache {
  std::array<LocalList, FramePool::kClasses> lists{};
  ~Cache() {
    t_cacheGone = true;
    Shared& g = Global();
    std::lock_guard lock(g.mutex);
    for (std::size_t c = 0; c < lists.size(); ++c) g.lists[c].TakeFrom(lists[c], lists[c].count);
  }
};

thread_local Cache t_cache;

void* HeapBlock(int klass) {
  Global().heapBlocks.fetch_add(1, std::memory_order_relaxed);
  return ::operator new(BlockSize(klass));
}

}  // namespace

int FramePool::ClassOf(std::size_t size) {
  std::size_t capacity = kMinBlock;
  for (int c = 0; c < kClasses; ++c, capacity <<= 1) {
    if (size <= capacity) return c;
  }
  return -1;
}

void* FramePool::Allocate(std::size_t size) {
  const int klass = ClassOf(size);
  if (klass < 0) return ::operator new(size);
  const auto k = static_cast<std::size_t>(klass);
  if (t_cacheGone) {
    Shared& g = Global();
    std::unique_lock lock(g.mutex);
    if (void* found = g.lists[k].Pop(klass)) return found;
    lock.unlock();
    return HeapBlock(klass);
  }
  LocalList& local = t_cache.lists[k];
  if (void* block = local.Pop(klass)) return block;
  {
    Shared& g = Global();
    std::lock_guard lock(g.mutex);
    g.lists[k].MoveTo(local, kBatch);
  }
  if (void* block = local.Pop(klass)) return block;
  return HeapBlock(klass);
}

void FramePool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  const int klass = ClassOf(size);
  if (klass < 0) {
    ::operator delete(block);
    return;
  }
  const auto k = static_cast<std::size_t>(klass);
  if (t_cacheGone) {
    Shared& g = Global();
    std::lock_guard lock(g.mutex);
    g.lists[k].Push(block, klass);
    return;
  }
  LocalList& local = t_cache.lists[k];
  local.Push(block, klass);
  if (local.count > kCacheCap) {
    Shared& g = Global();
    std::unique_lock lock(g.mutex);
    SharedList& shared = g.lists[k];
    const int room = static_cast<int>(kSharedBytesCap / BlockSize(klass)) - shared.Count();
    const int moved = room < kBatch ? (room > 0 ? room : 0) : kBatch;
    shared.TakeFrom(local, moved);
    lock.unlock();
    for (int i = moved; i < kBatch; ++i) ::operator delete(local.Pop(klass));
  }
}

std::uint64_t FramePool::HeapBlocks() { return Global().heapBlocks.load(std::memory_order_relaxed); }

}  // namespace VK::Async::detail
