#pragma once
// The app-services helper: a one-time availability check that guards every
// other operation (analytics events, crash-report custom keys, the messaging
// events), and the conversion of a Lua error text with its traceback into an
// exception whose stack lines the crash reporter can group. IsAvailable and
// CreateFirebaseAnalyticsException are also called from whatever thread logs
// an error; the flags are atomic.

#include <atomic>
#include <optional>
#include <string>

#include "platform/engine/base/errors.h"
#include "platform/sdk/app_services.h"

class FirebaseAnalyticsException : public engine::Exception {
 public:
  FirebaseAnalyticsException(const std::string& message, std::string stackTrace)
      : engine::Exception(message), _stackStace(std::move(stackTrace)) {}
  const char* TypeName() const override { return "FirebaseAnalyticsException"; }
  const std::string& StackTrace() const { return _stackStace; }

 private:
  std::string _stackStace;
};

class FirebaseHelper {
 public:
  static constexpr const char* LUA_C = "[C]";
  static constexpr char HT = '\t';

  // The availability check (also a start-up hook after the first scene).
  static void Initialize();
  // The stored result, or the check itself on first use.
  static bool IsAvailable();
  static void LogEvent(const std::string& name, sdk::AnalyticsParameters parameters);
  static void SetCrashlyticsCustomKey(const std::string& key, const std::string& value);
  static void AddTokenReceived(sdk::TokenReceivedHandler handler);
  static void RemoveTokenReceived(const sdk::TokenReceivedHandler& handler);
  static void AddMessageReceived(sdk::MessageReceivedHandler handler);
  static void RemoveMessageReceived(const sdk::MessageReceivedHandler& handler);

  static FirebaseAnalyticsException CreateFirebaseAnalyticsException(const std::string& condition,
                                                                     const std::string& stackTrace);
  // "Foo() (at <plug://core/main.lua>:10)" for "plug://core/main.lua:10: in function 'Foo'"; null when the line is not of that form.
  static std::optional<std::string> ParseLuaStackTraceLineToGamecode(const std::string& line);

 private:
  static inline std::atomic<bool> _available{false};
  static inline std::atomic<bool> _dependenciesChecked{false};
  friend struct FirebaseHelperReset;
};
