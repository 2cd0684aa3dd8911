/*
 * Keeps engine values by string key in one map that all the methods share, so SetBoolean and Set
 * replace each other's entry under the same key.
 */
#include "boot/data/memory_cache.h"

#include <unordered_map>

#include "platform/engine/engine.h"

namespace {

// A function-local static is built on first use, so a call made during static initialization still
// finds a constructed map.
std::unordered_map<std::string, engine::Value>& Cache() {
  static std::unordered_map<std::string, engine::Value> cache;
  return cache;
}

// The comma expression runs the registration while statics are initialized; the constant itself is
// not read.
[[maybe_unused]] const bool kResetRegistered = (engine::RegisterReset([] { Cache().clear(); }), true);

}  // namespace

void MemoryCache::Set(const std::string& key, engine::Value value) { Cache()[key] = std::move(value); }

engine::Value MemoryCache::Get(const std::string& key, engine::Value defaultValue) {
  auto it = Cache().find(key);
  return it == Cache().end() ? defaultValue : it->second;
}

void MemoryCache::SetBoolean(const std::string& key, bool value) { Cache()[key] = engine::Value(value); }

bool MemoryCache::GetBoolean(const std::string& key, bool defaultValue) {
  auto it = Cache().find(key);
  return it == Cache().end() ? defaultValue : it->second.As<bool>();
}

bool MemoryCache::Contains(const std::string& key) { return Cache().count(key) != 0; }
