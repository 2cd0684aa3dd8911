#pragma once
// Class-wide pool of scratch lists, one per element type. Lists come back
// cleared and keep their capacity. Main thread only.

#include <memory>
#include <vector>

#include "core/pool/cleared_collection_pool.h"

namespace VK::CommonUtils {

// Request() (an empty list), Release(list) (cleared, then parked), IdleCount().
template <class T>
class ListPool : public detail::ClearedCollectionPool<std::vector<T>> {
 public:
  using List = std::vector<T>;

  // A requested list with the elements of `source` appended in order.
  template <class Range>
  static std::shared_ptr<List> RequestAndFill(const Range& source) {
    auto list = ListPool::Request();
    for (const auto& item : source) list->push_back(item);
    return list;
  }
};

}  // namespace VK::CommonUtils
