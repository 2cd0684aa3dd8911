#pragma once
// The engine fixture with helpers for the error collector's cache file.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/http_test_server.h"

namespace errors_testing {

class ErrorsFixture : public engine::testing::EngineFixture {
 public:
  std::string CacheFile() const { return PersistentPath("cache_exceptions.txt"); }
  // The cache file's text ("" when there is none).
  std::string ReadCache() const { return ReadFile(CacheFile()); }
  void WriteCache(const std::string& text) const { WriteFile(CacheFile(), text); }
};

}  // namespace errors_testing
