#pragma once
// A process-wide key-value store for the scripts, kept in memory only (never
// persisted). Main thread only.

#include <string>

#include "platform/engine/base/value.h"

class MemoryCache {
 public:
  // Adds or replaces.
  static void Set(const std::string& key, engine::Value value);
  // The stored value, or `defaultValue` when the key is absent.
  static engine::Value Get(const std::string& key, engine::Value defaultValue = {});
  // Adds or replaces a boolean.
  static void SetBoolean(const std::string& key, bool value);
  // The stored boolean, or `defaultValue` when the key is absent. A stored value
  // of another kind throws engine::InvalidCastError (a stored null,
  // engine::NullReferenceError).
  static bool GetBoolean(const std::string& key, bool defaultValue = false);
  static bool Contains(const std::string& key);
};
