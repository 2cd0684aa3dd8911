#pragma once
// TagParameters: a tag's named parameters in the order they were written.
// A tag has a handful, so they sit in one flat list searched in place, with
// no allocation beyond the list and its texts; a hashed index is built only
// once a tag holds many, so a hostile tag with thousands stays linear.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"

namespace LanternbrookUI {

class TagParameters {
 public:
  using Entry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Entry>::const_iterator;

  TagParameters() = default;
  TagParameters(const TagParameters& other) : entries_(other.entries_) {}
  TagParameters& operator=(const TagParameters& other) {
    if (this != &other) {
      entries_ = other.entries_;
      index_.reset();
    }
    return *this;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  int Count() const { return static_cast<int>(entries_.size()); }

  bool Contains(std::string_view key) const { return IndexOf(key) >= 0; }
  // The value under key, or null.
  const std::string* Find(std::string_view key) const {
    const std::ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
  }
  std::string* Find(std::string_view key) {
    const std::ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
  }
  // Adds at the end, or replaces the value in place.
  std::string& Set(std::string_view key, std::string value) {
    if (std::string* v = Find(key)) return *v = std::move(value);
    return Append(key, std::move(value));
  }
  // Adds; a present key throws ArgumentError ("An item with the same key has already been added.").
  void Add(std::string_view key, std::string value) {
    if (Contains(key)) throw engine::ArgumentError("An item with the same key has already been added.");
    Append(key, std::move(value));
  }
  void Clear() {
    entries_.clear();
    index_.reset();
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  static constexpr size_t kIndexFrom = 16;  // entries searched in place below this

  std::ptrdiff_t IndexOf(std::string_view key) const {
    if (index_) {
      auto it = index_->find(std::string(key));
      return it == index_->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  std::string& Append(std::string_view key, std::string value) {
    if (entries_.empty()) entries_.reserve(4);
    entries_.emplace_back(std::string(key), std::move(value));
    if (index_) {
      index_->emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() >= kIndexFrom) {
      index_ = std::make_unique<std::unordered_map<std::string, size_t>>();
      for (size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].first, i);
    }
    return entries_.back().second;
  }

  std::vector<Entry> entries_;
  std::unique_ptr<std::unordered_map<std::string, size_t>> index_;
};

}  // namespace LanternbrookUI
