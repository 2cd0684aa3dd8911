/*
 * Keeps both sign-in services in one SignInState, which State() hands out and an engine relaunch
 * renews. A sign-in request is recorded and its callback queued; it stays unanswered until
 * AnswerLogin or AnswerAuthenticate takes the oldest one, updates the token or the player, and
 * then runs it. The setters arrange outcomes beforehand, and the counters show what was asked.
 */
#include "platform/sdk/sign_in.h"

#include <deque>
#include <utility>

#include "platform/engine/base/resettable_state.h"

namespace sdk {

namespace {

class PlayerUser final : public engine::ILocalUser {
 public:
  std::string id() const override { return signed_in ? "player-1" : "0"; }
  std::string userName() const override { return signed_in ? "Player" : ""; }
  bool authenticated() const override { return signed_in; }
  bool signed_in = false;
};

struct SignInState {
  bool initialized = false;
  bool init_succeeds = true;
  int init_calls = 0;
  int activations = 0;
  std::shared_ptr<AccessToken> token;
  std::vector<std::vector<std::string>> login_requests;
  std::deque<SocialLogin::LoginCallback> pending_logins;

  bool debug_log = false;
  std::shared_ptr<GamesPlatform> games;
  // Made at once, so localUser() hands out a user before any sign-in; until then its id is "0".
  std::shared_ptr<PlayerUser> player = std::make_shared<PlayerUser>();
  int auth_requests = 0;
  std::deque<engine::ISocialPlatform::AuthenticateCallback> pending_auth;
};

SignInState& State() { return engine::ResettableState<SignInState>(); }

}  // namespace

bool SocialLogin::IsInitialized() { return State().initialized; }
void SocialLogin::Init(InitCallback onInit) {
  auto& s = State();
  ++s.init_calls;
  // Set before the callback runs, so onInit can read the outcome from IsInitialized(). With
  // init_succeeds false, a repeated Init turns an earlier success back to false.
  s.initialized = s.init_succeeds;
  if (onInit) onInit();
}
void SocialLogin::ActivateApp() { ++State().activations; }
bool SocialLogin::IsLoggedIn() { return State().token != nullptr; }
std::shared_ptr<AccessToken> SocialLogin::CurrentAccessToken() { return State().token; }
void SocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback callback) {
  State().login_requests.push_back(std::move(permissions));
  State().pending_logins.push_back(std::move(callback));
}

void SocialLogin::SetInitialized(bool on) { State().initialized = on; }
void SocialLogin::SetInitSucceeds(bool on) { State().init_succeeds = on; }
void SocialLogin::SetLoggedIn(std::shared_ptr<AccessToken> token) { State().token = std::move(token); }
int SocialLogin::InitCalls() { return State().init_calls; }
int SocialLogin::Activations() { return State().activations; }
std::vector<std::vector<std::string>> SocialLogin::LoginRequests() { return State().login_requests; }
bool SocialLogin::AnswerLogin(const LoginResult& result) {
  auto& s = State();
  if (s.pending_logins.empty()) return false;
  auto callback = std::move(s.pending_logins.front());
  // Taken off the queue before it is called: a callback that logs in again appends a new entry,
  // which waits for the next answer.
  s.pending_logins.pop_front();
  // A cancelled or failed answer, or one without a token, leaves an earlier token in place.
  if (!result.Cancelled && !result.Error && result.Token) s.token = result.Token;
  if (callback) callback(result);
  return true;
}
void SocialLogin::Reset() {
  auto& s = State();
  s.initialized = false;
  s.init_succeeds = true;
  s.init_calls = s.activations = 0;
  s.token.reset();
  s.login_requests.clear();
  // Callbacks still waiting are dropped without being called.
  s.pending_logins.clear();
}

bool GamesPlatform::DebugLogEnabled() { return State().debug_log; }
void GamesPlatform::SetDebugLogEnabled(bool on) { State().debug_log = on; }
void GamesPlatform::Activate() { engine::Social::SetActive(Instance()); }
std::shared_ptr<GamesPlatform> GamesPlatform::Instance() {
  auto& s = State();
  if (!s.games) s.games = std::make_shared<GamesPlatform>();
  return s.games;
}
std::shared_ptr<engine::ILocalUser> GamesPlatform::localUser() { return State().player; }
void GamesPlatform::Authenticate(AuthenticateCallback callback) {
  ++State().auth_requests;
  State().pending_auth.push_back(std::move(callback));
}
int GamesPlatform::AuthenticateRequests() { return State().auth_requests; }
bool GamesPlatform::AnswerAuthenticate(bool success, const std::string& error) {
  auto& s = State();
  if (s.pending_auth.empty()) return false;
  auto callback = std::move(s.pending_auth.front());
  s.pending_auth.pop_front();
  // Set ahead of the callback, which therefore sees an authenticated user. A failed answer doesn't
  // sign out a player who is already in.
  if (success) s.player->signed_in = true;
  if (callback) callback(success, error);
  return true;
}
void GamesPlatform::Reset() {
  auto& s = State();
  s.debug_log = false;
  s.games.reset();
  // A fresh user instead of a cleared flag: whoever still holds the old pointer keeps the old
  // sign-in state.
  s.player = std::make_shared<PlayerUser>();
  s.auth_requests = 0;
  s.pending_auth.clear();
}

}  // namespace sdk
