#pragma once
// Recycles the memory of fixed-size objects that are made and freed in bursts
// (a chain of promises settles and dies within one frame). Each thread keeps
// its own list of idle blocks, up to a cap; blocks go back to the list of the
// thread that frees them. Used through BlockAllocator with allocate_shared.
// The sanitizer builds bypass the pool (plain new and delete), so a use after
// free of a pooled object is still reported.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARN_BLOCK_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARN_BLOCK_POOL_BYPASS 1
#endif
#endif
#ifndef TARN_BLOCK_POOL_BYPASS
#define TARN_BLOCK_POOL_BYPASS 0
#endif

namespace Tarn::Task::detail {

template <size_t Size, size_t Align>
class BlockPool {
 public:
  static void* Allocate() {
    List& list = Local();
    if (Node* node = list.head) {
      list.head = node->next;
      --list.count;
      return node;
    }
    return ::operator new(Size, std::align_val_t(Align));
  }
  static void Free(void* p) {
    List& list = Local();
    // After the thread's list is gone (objects freed during exit), blocks go straight back.
    if (list.finished || list.count >= kMaxIdle) {
      ::operator delete(p, std::align_val_t(Align));
      return;
    }
    if (!list.armed) Arm(list);
    Node* node = static_cast<Node*>(p);
    node->next = list.head;
    list.head = node;
    ++list.count;
  }

 private:
  static constexpr size_t kMaxIdle = 8192;
  struct Node {
    Node* next;
  };
  static_assert(Size >= sizeof(Node), "blocks must hold a link");
  // Trivially destructible, so it can be read at any time during the thread's exit
  // (and read without a first-use check); the reaper frees its blocks at thread exit.
  struct List {
    Node* head = nullptr;
    size_t count = 0;
    bool armed = false;     // the reaper is registered
    bool finished = false;  // the reaper has run
  };
  struct Reaper {
    ~Reaper() {
      List& list = Local();
      list.finished = true;
      while (list.head) {
        Node* next = list.head->next;
        ::operator delete(list.head, std::align_val_t(Align));
        list.head = next;
      }
      list.count = 0;
    }
  };
  static List& Local() {
    thread_local List list;
    return list;
  }
  static void Arm(List& list) {
    thread_local Reaper reaper;
    (void)&reaper;
    list.armed = true;
  }
};

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) {}  // NOLINT: rebinding

  // Whole cache lines, so that one object never straddles more lines than it needs.
  static constexpr size_t kAlign = alignof(T) > 64 ? alignof(T) : 64;
  static constexpr size_t kSize = (sizeof(T) + kAlign - 1) / kAlign * kAlign;

  T* allocate(size_t n) {
    if (TARN_BLOCK_POOL_BYPASS || n != 1) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kAlign)));
    return static_cast<T*>(BlockPool<kSize, kAlign>::Allocate());
  }
  void deallocate(T* p, size_t n) {
    if (TARN_BLOCK_POOL_BYPASS || n != 1) {
      ::operator delete(p, std::align_val_t(kAlign));
      return;
    }
    BlockPool<kSize, kAlign>::Free(p);
  }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace Tarn::Task::detail
