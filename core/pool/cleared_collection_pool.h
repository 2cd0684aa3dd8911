#pragma once
// The class-wide pool behind ListPool and SetPool: one AutoAllocatePool per
// collection type, handing out cleared collections that keep their capacity.
// Main thread only.

#include <memory>

#include "core/pool/object_pool.h"

namespace VK::CommonUtils::detail {

template <class Collection>
class ClearedCollectionPool {
 public:
  // An empty collection (a new one when none is idle).
  static std::shared_ptr<Collection> Request() { return Cache().Request(); }
  // Clears the collection, then parks it (PoolException DuplicateRelease when it is already idle).
  static void Release(const std::shared_ptr<Collection>& collection) {
    if (collection) collection->clear();
    Cache().Release(collection);
  }
  static int IdleCount() { return Cache().Count(); }

 private:
  static AutoAllocatePool<Collection>& Cache() {
    static AutoAllocatePool<Collection> cache;
    return cache;
  }
};

}  // namespace VK::CommonUtils::detail
