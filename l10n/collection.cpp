/*
 * Stores each string in a hash map and remembers arrival order as pointers to the map's own keys,
 * so listing the keys does not depend on hash order.
 */
#include "l10n/collection.h"

namespace ULocalization {

bool StringTable::TryAdd(std::string key, std::string value) {
  auto [it, added] = map_.try_emplace(std::move(key), std::move(value));
  if (added) order_.push_back(&it->first);
  return added;
}

void StringTable::Set(std::string key, std::string value) {
  // Looks first, so that a replaced key keeps its place in the order.
  auto it = map_.find(std::string_view(key));
  if (it != map_.end()) {
    it->second = std::move(value);
    return;
  }
  TryAdd(std::move(key), std::move(value));
}

const std::string* StringTable::Find(const Key& key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

std::vector<std::string> StringTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(order_.size());
  for (const std::string* k : order_) keys.push_back(*k);
  return keys;
}

}  // namespace ULocalization
