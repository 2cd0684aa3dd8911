#pragma once
// Class-wide pool of scratch hash sets, one per element type. Sets come back
// cleared. Main thread only.

#include <memory>
#include <unordered_set>

#include "core/pool/object_pool.h"

namespace VK::CommonUtils {

template <class T>
class SetPool {
 public:
  using Set = std::unordered_set<T>;

  static std::shared_ptr<Set> Request() { return Cache().Request(); }
  static void Release(const std::shared_ptr<Set>& set) {
    if (set) set->clear();
    Cache().Release(set);
  }
  static int IdleCount() { return Cache().Count(); }

 private:
  static AutoAllocatePool<Set>& Cache() {
    static AutoAllocatePool<Set> cache;
    return cache;
  }
};

}  // namespace VK::CommonUtils
