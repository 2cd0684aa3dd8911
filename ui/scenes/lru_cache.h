#pragma once
// LRUCache: a key-to-value map with a recency list. Get and Set make an entry
// the most recent; a Set that takes the size above the capacity evicts the least
// recent entry (one per Set) and hands its value to onElementRemove.
//
// The list is circular and doubly linked around a sentinel: the node after the
// sentinel is the most recent, the node before it the least recent.

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/engine/base/delegate.h"

template <class TKey, class TValue>
class LRUCache {
 public:
  struct ListNode {
    ListNode* Prev = nullptr;
    ListNode* Next = nullptr;
    TValue Value{};
    TKey Key{};
  };
  using RemoveCallback = engine::CallbackList<TValue>;

  explicit LRUCache(int capacity = 10) : _capacity(capacity) { _linkHead.Prev = _linkHead.Next = &_linkHead; }
  LRUCache(const LRUCache&) = delete;
  LRUCache& operator=(const LRUCache&) = delete;

  int capacity() const { return _capacity; }
  // Does not evict: a lower capacity takes effect one entry per later Set.
  void set_capacity(int value) { _capacity = value; }
  int size() const { return _size; }

  // A new set of the keys.
  std::unordered_set<TKey> KeySet() const {
    std::unordered_set<TKey> keys;
    for (const ListNode* n = _linkHead.Next; n != &_linkHead; n = n->Next) keys.insert(n->Key);
    return keys;
  }
  bool ContainsKey(const TKey& key) const { return _dic.contains(key); }

  // The value (made most recent), or the type's default when absent.
  TValue Get(const TKey& key) {
    auto it = _dic.find(key);
    if (it == _dic.end()) return TValue{};
    ListNode* n = it->second.get();
    MoveToFront(n);
    return n->Value;
  }

  void Set(const TKey& key, TValue value) {
    auto it = _dic.find(key);
    if (it != _dic.end()) {
      it->second->Value = std::move(value);
      MoveToFront(it->second.get());
    } else {
      auto node = std::make_unique<ListNode>();
      node->Key = key;
      node->Value = std::move(value);
      LinkFront(node.get());
      _dic.emplace(key, std::move(node));
      ++_size;
    }
    if (_size > _capacity && _linkHead.Prev != &_linkHead) RemoveNode(_linkHead.Prev, true);
  }

  bool Remove(const TKey& key) { return Remove(key, true); }
  bool RemoveWithoutNotify(const TKey& key) { return Remove(key, false); }

  // Removes the least recent entry, with notification, until none is left.
  void Clear() {
    while (_linkHead.Prev != &_linkHead) RemoveNode(_linkHead.Prev, true);
  }

  // onElementRemove subscription.
  void SubscribeElementRemove(typename RemoveCallback::DelegateType d) { onElementRemove += std::move(d); }
  void UnsubscribeElementRemove(const typename RemoveCallback::DelegateType& d) { onElementRemove -= d; }

  RemoveCallback onElementRemove;

 private:
  bool Remove(const TKey& key, bool notify) {
    auto it = _dic.find(key);
    if (it == _dic.end()) return false;
    RemoveNode(it->second.get(), notify);
    return true;
  }
  // Unlinks and frees the node before notifying, so a listener may set the key again.
  void RemoveNode(ListNode* n, bool notify) {
    Unlink(n);
    TValue value = std::move(n->Value);
    _dic.erase(n->Key);
    --_size;
    if (notify) onElementRemove.Invoke(value);
  }
  void Unlink(ListNode* n) {
    n->Prev->Next = n->Next;
    n->Next->Prev = n->Prev;
    n->Prev = n->Next = nullptr;
  }
  void LinkFront(ListNode* n) {
    n->Prev = &_linkHead;
    n->Next = _linkHead.Next;
    _linkHead.Next->Prev = n;
    _linkHead.Next = n;
  }
  void MoveToFront(ListNode* n) {
    if (_linkHead.Next == n) return;
    Unlink(n);
    LinkFront(n);
  }

  int _size = 0;
  int _capacity;
  std::unordered_map<TKey, std::unique_ptr<ListNode>> _dic;
  ListNode _linkHead;
};
