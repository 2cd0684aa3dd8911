#pragma once
// Collection: one language's string table of a localisation module. Keys are
// ordinal; lookups take a view of the key and hand back a view of the stored
// string (no copy, no allocation).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/value.h"

namespace ULocalization {

// Key -> string in insertion order, looked up by string_view.
class StringTable {
 public:
  // A key with its hash, computed once for lookups across many tables.
  struct Key {
    std::string_view text;
    size_t hash;
    explicit Key(std::string_view t) : text(t), hash(std::hash<std::string_view>{}(t)) {}
  };

  // False (and nothing stored) when the key is present.
  bool TryAdd(std::string key, std::string value);
  // Adds or replaces.
  void Set(std::string key, std::string value);
  const std::string* Find(std::string_view key) const { return Find(Key(key)); }
  const std::string* Find(const Key& key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  size_t size() const { return order_.size(); }
  void reserve(size_t n) {
    map_.reserve(n);
    order_.reserve(n);
  }
  // Keys in insertion order.
  std::vector<std::string> Keys() const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    size_t operator()(const Key& k) const { return k.hash; }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const Key& a, std::string_view b) const { return a.text == b; }
    bool operator()(std::string_view a, const Key& b) const { return a == b.text; }
  };
  std::unordered_map<std::string, std::string, Hash, Eq> map_;
  std::vector<const std::string*> order_;  // keys of map_ (node addresses are stable)
};

class Collection : public engine::HostObject {
 public:
  Collection() : _strings(std::make_shared<StringTable>()) {}
  // A table over `strings` (shared, not copied).
  explicit Collection(std::shared_ptr<StringTable> strings) : _strings(std::move(strings)) {}

  std::string moduleName;
  std::string language;

  bool ContainsKey(std::string_view key) const { return _strings->Contains(key); }
  std::vector<std::string> GetAllKeys() const { return _strings->Keys(); }
  // The string, or null when absent.
  const std::string* operator[](std::string_view key) const { return _strings->Find(key); }
  const std::string* operator[](const StringTable::Key& key) const { return _strings->Find(key); }
  const StringTable& Strings() const { return *_strings; }

  const engine::TypeInfo* GetTypeInfo() const override;
  static const engine::TypeInfo& RegisterType();

 private:
  std::shared_ptr<StringTable> _strings;
};

}  // namespace ULocalization
