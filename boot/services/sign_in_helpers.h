#pragma once
// Sign-in helpers for the scripts: the social SDK's start and a promise-based
// login with fixed read permissions and numbered errors (FacebookHelper), and
// the games-platform sign-in through the engine's social interface
// (SocialHelper). Access tokens are handed to the scripts, never logged.
// Main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "core/promise/promise.h"
#include "platform/engine/app/social.h"
#include "platform/sdk/sign_in.h"

class FacebookHelper {
 public:
  enum class ErrorCode : int32_t { NotInitialized = 1, UserCancelled = 2, Others = 10, Unknown = 11 };

  class LoginError : public engine::HostObject {
   public:
    LoginError() = default;
    LoginError(int32_t code, std::string why) : errorCode(code), reason(std::move(why)) {}
    int32_t errorCode = 0;
    std::string reason;
    std::string ToString() const override { return std::to_string(errorCode) + ": " + reason; }
  };

  // Start-up hook: starts the SDK (when needed) and reports the app's activation.
  static void Initialize();
  static std::shared_ptr<sdk::AccessToken> currentToken();
  // Resolves with the access token; rejects with a LoginError.
  static Tarn::Task::Promise::Ptr Login();
};

class SocialHelper {
 public:
  // Start-up hook: the games platform's debug log on, and it becomes the active social platform.
  static void Initialize();
  static bool hasLogin();
  static std::shared_ptr<engine::ILocalUser> localUser();
  // Resolves with the local user; rejects with the platform's error text.
  static Tarn::Task::Promise::Ptr Login();
  // Sign-in answers received in this process.
  static inline int32_t _authenticateCount = 0;
};
