#pragma once
// Class-wide pool of scratch lists, one per element type. Lists come back
// cleared and keep their capacity. Main thread only.

#include <memory>
#include <vector>

#include "core/pool/object_pool.h"

namespace VK::CommonUtils {

template <class T>
class ListPool {
 public:
  using List = std::vector<T>;

  // An empty list (a new one when none is idle).
  static std::shared_ptr<List> Request() { return Cache().Request(); }
  // A requested list with the elements of `source` appended in order.
  template <class Range>
  static std::shared_ptr<List> RequestAndFill(const Range& source) {
    auto list = Request();
    for (const auto& item : source) list->push_back(item);
    return list;
  }
  // Clears the list, then parks it (PoolException DuplicateRelease when it is already idle).
  static void Release(const std::shared_ptr<List>& list) {
    if (list) list->clear();
    Cache().Release(list);
  }
  static int IdleCount() { return Cache().Count(); }

 private:
  static AutoAllocatePool<List>& Cache() {
    static AutoAllocatePool<List> cache;
    return cache;
  }
};

}  // namespace VK::CommonUtils
