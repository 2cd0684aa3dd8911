#pragma once
// The engine fixture with helpers for the error collector's cache file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/http_test_server.h"

namespace errors_testing {

// The first line of each "exceptionDetail" of an uploaded batch, in order.
inline std::vector<std::string> BodyConditions(const std::string& body) {
  std::vector<std::string> out;
  const nlohmann::ordered_json batch = nlohmann::ordered_json::parse(body);
  for (const auto& log : batch["logs"]) {
    const std::string detail = log["exceptionDetail"];
    out.push_back(detail.substr(0, detail.find('\n')));
  }
  return out;
}

class ErrorsFixture : public engine::testing::EngineFixture {
 public:
  std::string CacheFile() const { return PersistentPath("cache_exceptions.txt"); }
  // The cache file's text ("" when there is none).
  std::string ReadCache() const { return ReadFile(CacheFile()); }
  void WriteCache(const std::string& text) const { WriteFile(CacheFile(), text); }
};

}  // namespace errors_testing
