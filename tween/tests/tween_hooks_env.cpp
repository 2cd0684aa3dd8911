// Every engine these tests make starts the core services and the tween ticker as the app does.
#include <gtest/gtest.h>

#include "core/core_startup.h"
#include "tween/tween_startup.h"

namespace {
class TweenHooks : public ::testing::Environment {
 public:
  void SetUp() override {
    CoreUtilities::RegisterCoreStartupHooks();
    VK::TweenAsync::RegisterTweenStartupHooks();
  }
};
[[maybe_unused]] ::testing::Environment* const kTweenHooks = ::testing::AddGlobalTestEnvironment(new TweenHooks);
}  // namespace
