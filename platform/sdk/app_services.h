#pragma once
// A recording stand-in for the app-services SDK: a synchronous dependency
// check whose answer a test sets (available by default), analytics events,
// crash-report custom keys, and the messaging events (push token received,
// message received) a test fires. Safe from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/value.h"

namespace sdk {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdating = 5,
  UnavailableUpdaterequired = 6,
  UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

// One analytics event parameter.
class AnalyticsParameter : public engine::HostObject {
 public:
  AnalyticsParameter() = default;
  AnalyticsParameter(std::string name, engine::Value value) : name(std::move(name)), value(std::move(value)) {}
  std::string name;
  engine::Value value;
};
using AnalyticsParameters = std::vector<std::shared_ptr<AnalyticsParameter>>;

class TokenReceivedEventArgs : public engine::HostObject {
 public:
  explicit TokenReceivedEventArgs(std::string token = {}) : Token(std::move(token)) {}
  std::string Token;
};
class MessageReceivedEventArgs : public engine::HostObject {
 public:
  std::string From;
  engine::OrderedMap<std::string, std::string> Data;
};

using TokenReceivedHandler = engine::Delegate<void(std::shared_ptr<TokenReceivedEventArgs>)>;
using MessageReceivedHandler = engine::Delegate<void(std::shared_ptr<MessageReceivedEventArgs>)>;

class AppServices {
 public:
  struct Event {
    std::string name;
    AnalyticsParameters parameters;
  };
  // One exception reported to the crash reporter.
  struct ReportedException {
    std::string message;
    std::string stackTrace;
  };

  // The dependency check (counted).
  static DependencyStatus CheckDependencies();
  static void LogEvent(const std::string& name, AnalyticsParameters parameters);
  static void SetCustomKey(const std::string& key, const std::string& value);
  // The crash reporter's non-fatal exception log and its user id.
  static void LogException(const std::string& message, const std::string& stackTrace);
  static void SetUserId(const std::string& id);
  static void AddTokenReceived(TokenReceivedHandler h);
  static void RemoveTokenReceived(const TokenReceivedHandler& h);
  static void AddMessageReceived(MessageReceivedHandler h);
  static void RemoveMessageReceived(const MessageReceivedHandler& h);

  // ---- tests ----
  static void SetDependencyStatus(DependencyStatus status);
  static int DependencyChecks();
  static std::vector<Event> Events();
  static std::vector<std::pair<std::string, std::string>> CustomKeys();
  static std::vector<ReportedException> Exceptions();
  static std::string UserId();
  // Makes SetCustomKey throw this text (empty: stop throwing).
  static void SetCustomKeyFailure(std::string error);
  static int TokenHandlerCount();
  static int MessageHandlerCount();
  static void FireTokenReceived(const std::string& token);
  static void FireMessageReceived(std::shared_ptr<MessageReceivedEventArgs> message);
  static void Reset();
};

}  // namespace sdk
