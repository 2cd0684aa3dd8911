#pragma once
// Recording stand-ins for the two sign-in SDKs.
//
// SocialLogin: the social SDK. Initialisation (a test says whether it
// succeeds), the app-activation report, the current access token and a login
// with read permissions whose answer the test gives later (AnswerLogin).
//
// GamesPlatform: the games-platform sign-in, an engine social platform: a
// debug-log switch, Activate() to make it the engine's active platform, and a
// sign-in whose answer the test gives later (AnswerAuthenticate).
// Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/app/social.h"
#include "platform/engine/base/value.h"

namespace sdk {

class AccessToken : public engine::HostObject {
 public:
  AccessToken() = default;
  AccessToken(std::string tokenString, std::string userId) : TokenString(std::move(tokenString)), UserId(std::move(userId)) {}
  std::string TokenString;
  std::string UserId;
  std::string ToString() const override { return "AccessToken(" + UserId + ")"; }  // never the token itself
};

struct LoginResult {
  bool Cancelled = false;
  std::optional<std::string> Error;
  std::shared_ptr<sdk::AccessToken> Token;
  std::string RawResult;
};

class SocialLogin {
 public:
  using InitCallback = std::function<void()>;
  using LoginCallback = std::function<void(const LoginResult&)>;

  static bool IsInitialized();
  // Initialises (succeeding as SetInitSucceeds says) and then calls `onInit`.
  static void Init(InitCallback onInit);
  static void ActivateApp();
  static bool IsLoggedIn();
  static std::shared_ptr<AccessToken> CurrentAccessToken();
  static void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback callback);

  // ---- tests ----
  static void SetInitialized(bool on);
  static void SetInitSucceeds(bool on);
  static void SetLoggedIn(std::shared_ptr<AccessToken> token);  // null: logged out
  static int InitCalls();
  static int Activations();
  static std::vector<std::vector<std::string>> LoginRequests();
  // Answers the oldest pending login; a result with a token logs the user in. False when none is pending.
  static bool AnswerLogin(const LoginResult& result);
  static void Reset();
};

class GamesPlatform final : public engine::ISocialPlatform {
 public:
  static bool DebugLogEnabled();
  static void SetDebugLogEnabled(bool on);
  // Makes the shared instance the engine's active social platform.
  static void Activate();
  static std::shared_ptr<GamesPlatform> Instance();

  std::shared_ptr<engine::ILocalUser> localUser() override;
  void Authenticate(AuthenticateCallback callback) override;

  // ---- tests ----
  static int AuthenticateRequests();
  // Answers the oldest pending sign-in; success signs the local user in. False when none is pending.
  static bool AnswerAuthenticate(bool success, const std::string& error = {});
  static void Reset();
};

}  // namespace sdk
