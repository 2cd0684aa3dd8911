#pragma once
// OrderedMap<K, V>: a map that iterates in insertion order (re-setting an
// existing key keeps its place; removing closes the gap). Lookups are hashed.
// Iteration yields std::pair<const K, V>-like entries (first, second) in order.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"

namespace engine {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> init) {
    for (auto& e : init) Set(e.first, e.second);
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  size_t size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  bool empty() const { return entries_.empty(); }

  bool Contains(const K& key) const { return index_.find(key) != index_.end(); }

  // Inserts at the end, or replaces the value in place.
  V& Set(const K& key, V value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return entries_[it->second].second;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }
  // Inserts only when missing; true when inserted.
  bool TryAdd(const K& key, V value) {
    if (Contains(key)) return false;
    Set(key, std::move(value));
    return true;
  }
  // Inserts; a present key throws ArgumentError ("An item with the same key has already been added.").
  void Add(const K& key, V value) {
    if (!TryAdd(key, std::move(value))) throw ArgumentError("An item with the same key has already been added.");
  }

  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool TryGetValue(const K& key, V& out) const {
    if (auto* v = Find(key)) {
      out = *v;
      return true;
    }
    return false;
  }
  // A missing key throws KeyNotFoundError.
  V& At(const K& key) {
    if (auto* v = Find(key)) return *v;
    throw KeyNotFoundError();
  }
  const V& At(const K& key) const {
    if (auto* v = Find(key)) return *v;
    throw KeyNotFoundError();
  }
  // Inserts a default value at the end when missing.
  V& operator[](const K& key) {
    if (auto* v = Find(key)) return *v;
    return Set(key, V());
  }

  // Position of a key in insertion order, or -1.
  int IndexOf(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : static_cast<int>(it->second);
  }
  Entry& EntryAt(int i) { return entries_.at(static_cast<size_t>(i)); }
  const Entry& EntryAt(int i) const { return entries_.at(static_cast<size_t>(i)); }

  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

  std::vector<K> Keys() const {
    std::vector<K> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.first);
    return out;
  }
  std::vector<V> Values() const {
    std::vector<V> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.second);
    return out;
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, size_t, Hash, Eq> index_;
};

}  // namespace engine
