// Every engine these tests make starts the core services as the app does.
#include <gtest/gtest.h>

#include "core/core_startup.h"

namespace {
class CoreHooks : public ::testing::Environment {
 public:
  void SetUp() override { CoreUtilities::RegisterCoreStartupHooks(); }
};
[[maybe_unused]] ::testing::Environment* const kCoreHooks = ::testing::AddGlobalTestEnvironment(new CoreHooks);
}  // namespace
