#pragma once
// Typed pools over a stack of idle items plus a membership set of the same
// items, so that a double release is caught. T is the item handle: a raw or
// shared pointer, a Ref, or any copyable hashable value. Main thread only.
//
// AutoAllocatePool<T> keeps shared_ptr<T> items and makes a new T when empty.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/pool/flat_set.h"
#include "core/pool/pool_exception.h"
#include "core/pool/type_name.h"
#include "platform/engine/base/errors.h"

namespace VK::CommonUtils {

template <class T>
class IObjectPool {
 public:
  virtual ~IObjectPool() = default;
  virtual T Request() = 0;
  virtual void Release(T item) = 0;
  virtual int Count() const = 0;
};

template <class T, class Hash = std::hash<T>, class KeyEqual = std::equal_to<T>>
class ObjectPool : public IObjectPool<T> {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // The pool class's type name, "<", the item type's name, ">".
  virtual std::string ToString() const { return PoolTypeName() + "<" + detail::ShortTypeName<T>() + ">"; }
  // Number of idle items.
  int Count() const override { return static_cast<int>(_cache.size()); }
  bool isEmpty() const { return _cache.empty(); }

  // The last released item; PoolException NoEnoughItems when the pool is empty.
  T Request() override {
    if (_cache.empty()) throw PoolException(PoolExceptionType::NoEnoughItems);
    T item = std::move(_cache.back());
    _cache.pop_back();
    _cacheSet.erase(item);
    return item;
  }

  // A null item: argument-null error naming "item"; an idle one: PoolException DuplicateRelease.
  void Release(T item) override {
    if constexpr (requires(const T& t) { t == nullptr; }) {
      if (item == nullptr) throw engine::ArgumentNullError("item");
    }
    if (_cacheSet.contains(item)) throw PoolException(PoolExceptionType::DuplicateRelease);
    _cacheSet.insert(item);
    _cache.push_back(std::move(item));
  }

  // Empties the pool, handing every idle item to OnClearItem.
  void Clear() {
    while (!_cache.empty()) {
      T item = std::move(_cache.back());
      _cache.pop_back();
      _cacheSet.erase(item);
      OnClearItem(item);
    }
  }

 protected:
  virtual void OnClearItem(T& /*item*/) {}
  virtual std::string PoolTypeName() const { return "ObjectPool`1"; }

  // Drops the idle items for which `pred` holds, keeping the others in order
  // (pools whose items can die while parked).
  template <class Pred>
  void RemoveIdleIf(Pred pred) {
    size_t kept = 0;
    for (size_t i = 0; i < _cache.size(); ++i) {
      if (pred(_cache[i])) {
        _cacheSet.erase(_cache[i]);
      } else {
        if (kept != i) _cache[kept] = std::move(_cache[i]);
        ++kept;
      }
    }
    _cache.erase(_cache.begin() + static_cast<std::ptrdiff_t>(kept), _cache.end());
  }

 private:
  std::vector<T> _cache;
  detail::FlatSet<T, Hash, KeyEqual> _cacheSet;
};

template <class T>
class AutoAllocatePool : public ObjectPool<std::shared_ptr<T>> {
 public:
  // A new T when the pool is empty; otherwise the last released item.
  std::shared_ptr<T> Request() override {
    if (this->isEmpty()) return std::make_shared<T>();
    return ObjectPool<std::shared_ptr<T>>::Request();
  }

 protected:
  std::string PoolTypeName() const override { return "AutoAllocatePool`1"; }
};

}  // namespace VK::CommonUtils
