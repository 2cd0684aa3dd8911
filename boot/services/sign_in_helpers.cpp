/*
 * Turns two callback-based sign-in services into promises that scripts can wait on. Each Login
 * first answers from the current state where it can, and otherwise starts a request whose callback
 * settles the promise through a captured resolver. FacebookHelper::Initialize has to succeed
 * before its Login can, which rejects until the SDK is ready. A login answer that fits no known
 * outcome is passed through WithoutTokens before it is logged.
 */
#include "boot/services/sign_in_helpers.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/serialization.h"

using Tarn::Task::Promise;

namespace {

engine::Value Error(int32_t code, std::string reason) {
  return engine::Value(std::make_shared<FacebookHelper::LoginError>(code, std::move(reason)));
}

engine::Value Host(std::shared_ptr<engine::HostObject> h) { return engine::Value(std::move(h)); }

// The raw answer of a login without its tokens: the known token text, and the
// value of every JSON member whose name holds "token", read "***".
void RedactTokens(engine::Json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string key = it.key();
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Names are compared in lower case, so {"Access_Token":"A","x":1} turns into
      // {"Access_Token":"***","x":1}.
      if (key.find("token") != std::string::npos && !it->is_structured()) {
        *it = "***";
      } else {
        RedactTokens(*it);
      }
    }
  } else if (j.is_array()) {
    for (auto& x : j) RedactTokens(x);
  }
}

std::string WithoutTokens(const sdk::LoginResult& r) {
  std::string text = r.RawResult;
  if (r.Token && !r.Token->TokenString.empty()) {
    const std::string& t = r.Token->TokenString;
    // The search resumes 3 characters on, past the inserted mask. Resuming at the same place would
    // loop forever on a token such as "*", which the mask itself contains.
    for (size_t at = text.find(t); at != std::string::npos; at = text.find(t, at + 3)) text.replace(at, t.size(), "***");
  }
  // Read through the capped parse: the walk below recurses once per level.
  engine::Json j;
  try {
    j = engine::serial::ParseJson(text);
  } catch (const engine::FormatError&) {
    return "(the login answer is nested too deep to show)";
  }
  if (j.is_discarded()) return text;
  RedactTokens(j);
  return j.dump();
}

// Both Initialize and Login call this, so the counter's reset is registered whichever runs first,
// and just once.
void EnsureReset() {
  static bool once = [] {
    engine::RegisterReset([] { SocialHelper::_authenticateCount = 0; });
    return true;
  }();
  (void)once;
}

}  // namespace

void FacebookHelper::Initialize() {
  // An SDK that is already running only has its activation reported; Init is not repeated.
  if (sdk::SocialLogin::IsInitialized()) {
    sdk::SocialLogin::ActivateApp();
    return;
  }
  sdk::SocialLogin::Init([] {
    if (sdk::SocialLogin::IsInitialized()) {
      sdk::SocialLogin::ActivateApp();
    } else {
      engine::Debug::LogError("FacebookSDK Initialize Failed!");
    }
  });
}

std::shared_ptr<sdk::AccessToken> FacebookHelper::currentToken() { return sdk::SocialLogin::CurrentAccessToken(); }

Promise::Ptr FacebookHelper::Login() {
  if (!sdk::SocialLogin::IsInitialized())
    return Promise::Reject(Error(static_cast<int32_t>(ErrorCode::NotInitialized), "FB not initialized"));
  if (sdk::SocialLogin::IsLoggedIn()) return Promise::Resolve(Host(sdk::SocialLogin::CurrentAccessToken()));
  return Promise::Create([](Promise::PromiseResolver resolver) {
    // The order of the tests decides the error: a cancelled answer rejects with 2 even if it also
    // carries an error text, and the login state is asked only after both.
    sdk::SocialLogin::LogInWithReadPermissions({"public_profile", "email"}, [resolver](const sdk::LoginResult& r) {
      if (r.Cancelled) {
        resolver.Reject(Error(static_cast<int32_t>(ErrorCode::UserCancelled), "user cancelled"));
      } else if (r.Error) {
        resolver.Reject(Error(static_cast<int32_t>(ErrorCode::Others), *r.Error));
      } else if (sdk::SocialLogin::IsLoggedIn()) {
        resolver.Resolve(Host(r.Token));
      } else {
        // The raw answer goes to the log; the tokens it might carry never do.
        engine::Debug::Log(WithoutTokens(r));
        resolver.Reject(Error(static_cast<int32_t>(ErrorCode::Unknown), "Login failed"));
      }
    });
  });
}

void SocialHelper::Initialize() {
  EnsureReset();
  sdk::GamesPlatform::SetDebugLogEnabled(true);
  sdk::GamesPlatform::Activate();
}

bool SocialHelper::hasLogin() { return localUser()->authenticated(); }

std::shared_ptr<engine::ILocalUser> SocialHelper::localUser() { return engine::Social::localUser(); }

Promise::Ptr SocialHelper::Login() {
  EnsureReset();
  // An existing login resolves without a request and leaves the counter untouched.
  if (hasLogin()) return Promise::Resolve(Host(localUser()));
  return Promise::Create([](Promise::PromiseResolver resolver) {
    engine::Social::Active()->Authenticate([resolver](bool success, const std::string& error) {
      // Counted before the outcome is looked at, so a failure followed by a success gives 2.
      ++_authenticateCount;
      if (success) {
        resolver.Resolve(Host(localUser()));
      } else {
        resolver.Reject(engine::Value(error));
      }
    });
  });
}
