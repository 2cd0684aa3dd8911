#pragma once
// A small open-addressing hash set (linear probing, backward-shift deletion)
// that keeps its storage: once grown, inserting and erasing allocate nothing.
// The pools use it for their membership tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace VK::CommonUtils::detail {

template <class T, class Hash = std::hash<T>, class KeyEqual = std::equal_to<T>>
class FlatSet {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  bool contains(const T& value) const { return Find(value) != kNone; }

  // False when an equal value is already there.
  bool insert(const T& value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Ideal(value);
    while (used_[i]) {
      if (eq_(slots_[i], value)) return false;
      i = (i + 1) & mask_;
    }
    slots_[i] = value;
    used_[i] = 1;
    ++size_;
    return true;
  }

  bool erase(const T& value) {
    size_t i = Find(value);
    if (i == kNone) return false;
    used_[i] = 0;
    slots_[i] = T{};
    --size_;
    // Shift the following run back so that every value stays reachable from its ideal slot.
    size_t j = i;
    for (;;) {
      j = (j + 1) & mask_;
      if (!used_[j]) break;
      size_t k = Ideal(slots_[j]);
      bool stays = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
      if (stays) continue;
      slots_[i] = std::move(slots_[j]);
      used_[i] = 1;
      slots_[j] = T{};
      used_[j] = 0;
      i = j;
    }
    return true;
  }

  void clear() {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (used_[i]) {
        slots_[i] = T{};
        used_[i] = 0;
      }
    }
    size_ = 0;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Ideal(const T& value) const {
    uint64_t h = static_cast<uint64_t>(hash_(value));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & mask_;
  }

  size_t Find(const T& value) const {
    if (size_ == 0) return kNone;
    size_t i = Ideal(value);
    while (used_[i]) {
      if (eq_(slots_[i], value)) return i;
      i = (i + 1) & mask_;
    }
    return kNone;
  }

  void Grow() {
    std::vector<T> old_slots;
    old_slots.swap(slots_);
    std::vector<uint8_t> old_used;
    old_used.swap(used_);
    size_t capacity = old_slots.empty() ? 8 : old_slots.size() * 2;
    slots_.assign(capacity, T{});
    used_.assign(capacity, 0);
    mask_ = capacity - 1;
    size_ = 0;
    for (size_t i = 0; i < old_slots.size(); ++i) {
      if (old_used[i]) insert(old_slots[i]);
    }
  }

  std::vector<T> slots_;
  std::vector<uint8_t> used_;
  size_t mask_ = 0;
  size_t size_ = 0;
  [[no_unique_address]] Hash hash_;
  [[no_unique_address]] KeyEqual eq_;
};

}  // namespace VK::CommonUtils::detail
