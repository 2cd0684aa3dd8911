#pragma once
// Class-wide pool of scratch hash sets, one per element type. Sets come back
// cleared. Main thread only.

#include <unordered_set>

#include "core/pool/cleared_collection_pool.h"

namespace VK::CommonUtils {

// Request() (an empty set), Release(set) (cleared, then parked), IdleCount().
template <class T>
class SetPool : public detail::ClearedCollectionPool<std::unordered_set<T>> {
 public:
  using Set = std::unordered_set<T>;
};

}  // namespace VK::CommonUtils
