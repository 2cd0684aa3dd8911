/*
 * Keeps everything reported to the app services in memory and plays back what a test has set up.
 * Reporting methods append to lists or overwrite a value, and the test accessors return copies of
 * them. Push token and message events go the other way: handlers subscribe, and a Fire method
 * calls them. All of it shares one mutex-guarded state, which Reset puts back to its defaults.
 */
#include "platform/sdk/app_services.h"

#include <stdexcept>

#include "platform/engine/engine.h"

namespace sdk {

namespace {
// The mutex guards every other field. An empty key_failure means that SetCustomKey records
// normally.
struct ServicesState {
  std::mutex mutex;
  DependencyStatus status = DependencyStatus::Available;
  int checks = 0;
  std::vector<AppServices::Event> events;
  std::vector<std::pair<std::string, std::string>> keys;
  std::string key_failure;
  std::vector<AppServices::ReportedException> exceptions;
  std::string user_id;
  engine::CallbackList<std::shared_ptr<TokenReceivedEventArgs>> token;
  engine::CallbackList<std::shared_ptr<MessageReceivedEventArgs>> message;
};
// The pointer is set once and never changes, so methods that call State() twice lock and use the
// same object.
ServicesState& State() {
  static ServicesState* s = [] {
    auto* st = new ServicesState();
    engine::RegisterReset([] { AppServices::Reset(); });
    return st;
  }();
  return *s;
}
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only for a value outside the enumerators, such as 9 cast to the enum.
  return "UnavailableOther";
}

DependencyStatus AppServices::CheckDependencies() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  ++s.checks;
  return s.status;
}

void AppServices::LogEvent(const std::string& name, AnalyticsParameters parameters) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.events.push_back({name, std::move(parameters)});
}

void AppServices::SetCustomKey(const std::string& key, const std::string& value) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Thrown before the key is stored, so a failed call leaves no entry. The guard releases the
  // mutex as the exception leaves.
  if (!s.key_failure.empty()) throw std::runtime_error(s.key_failure);
  // Appended rather than looked up: setting the same key twice leaves two entries, in call order.
  s.keys.emplace_back(key, value);
}

void AppServices::LogException(const std::string& message, const std::string& stackTrace) {
  std::lock_guard lock(State().mutex);
  State().exceptions.push_back({message, stackTrace});
}

void AppServices::SetUserId(const std::string& id) {
  std::lock_guard lock(State().mutex);
  // Only the latest id is kept, unlike events and exceptions, which accumulate.
  State().user_id = id;
}

void AppServices::AddTokenReceived(TokenReceivedHandler h) {
  std::lock_guard lock(State().mutex);
  State().token.Add(std::move(h));
}
void AppServices::RemoveTokenReceived(const TokenReceivedHandler& h) {
  std::lock_guard lock(State().mutex);
  State().token.Remove(h);
}
void AppServices::AddMessageReceived(MessageReceivedHandler h) {
  std::lock_guard lock(State().mutex);
  State().message.Add(std::move(h));
}
void AppServices::RemoveMessageReceived(const MessageReceivedHandler& h) {
  std::lock_guard lock(State().mutex);
  State().message.Remove(h);
}

void AppServices::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(State().mutex);
  State().status = status;
}
int AppServices::DependencyChecks() {
  std::lock_guard lock(State().mutex);
  return State().checks;
}
std::vector<AppServices::Event> AppServices::Events() {
  std::lock_guard lock(State().mutex);
  // The list is copied, but its parameters are shared pointers, so the copy refers to the same
  // parameter objects as the record.
  return State().events;
}
std::vector<std::pair<std::string, std::string>> AppServices::CustomKeys() {
  std::lock_guard lock(State().mutex);
  return State().keys;
}
std::vector<AppServices::ReportedException> AppServices::Exceptions() {
  std::lock_guard lock(State().mutex);
  return State().exceptions;
}
std::string AppServices::UserId() {
  std::lock_guard lock(State().mutex);
  return State().user_id;
}
void AppServices::SetCustomKeyFailure(std::string error) {
  std::lock_guard lock(State().mutex);
  State().key_failure = std::move(error);
}
int AppServices::TokenHandlerCount() {
  std::lock_guard lock(State().mutex);
  return State().token.Count();
}
int AppServices::MessageHandlerCount() {
  std::lock_guard lock(State().mutex);
  return State().message.Count();
}
// The list is copied under the lock and invoked after it is released. A handler may therefore
// subscribe, unsubscribe or log an event, each of which takes the same non-recursive mutex.
void AppServices::FireTokenReceived(const std::string& token) {
  engine::CallbackList<std::shared_ptr<TokenReceivedEventArgs>> list;
  {
    std::lock_guard lock(State().mutex);
    list = State().token;
  }
  list.Invoke(std::make_shared<TokenReceivedEventArgs>(token));
}
// Copies the list before invoking for the same reason as FireTokenReceived. The message pointer
// goes to the handlers as given, without a null check.
void AppServices::FireMessageReceived(std::shared_ptr<MessageReceivedEventArgs> message) {
  engine::CallbackList<std::shared_ptr<MessageReceivedEventArgs>> list;
  {
    std::lock_guard lock(State().mutex);
    list = State().message;
  }
  list.Invoke(std::move(message));
}
// Fields are reset one by one because a std::mutex cannot be assigned, which rules out replacing
// the whole state. A field added to ServicesState needs its own line here.
void AppServices::Reset() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.status = DependencyStatus::Available;
  s.checks = 0;
  s.events.clear();
  s.keys.clear();
  s.key_failure.clear();
  s.exceptions.clear();
  s.user_id.clear();
  // Subscriptions are dropped as well, so code that lives on past a reset has to subscribe again
  // to receive events.
  s.token.Clear();
  s.message.Clear();
}

}  // namespace sdk
