/*
 * Records calls made toward Java and answers them from a table keyed by class and method name. The
 * calling methods build a JavaCall and hand it to Dispatch, which logs it and then runs the
 * matching answer, or returns an empty value when there is none. Release writes to the log
 * directly and consults no answer. Log, answers and the id counter live in one state behind one
 * mutex.
 */
#include "platform/sdk/android_bridge.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"

namespace sdk {

namespace {

// The mutex guards all the other fields. Answers are held through shared_ptr so that Dispatch can
// keep one alive after unlocking, even if SetAnswer or Reset drops it from the map meanwhile.
struct BridgeState {
  std::mutex mutex;
  std::vector<JavaCall> calls;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const AndroidBridge::Answer>> answers;
  // Starts at 1 because 0 marks a call without a receiver.
  int64_t next_id = 1;
};

// Built once on first use and never deleted, so it stays usable while other statics are destroyed.
// The reset hook is registered in the same step, hence only once.
BridgeState& State() {
  static BridgeState* s = [] {
    auto* st = new BridgeState();
    engine::RegisterReset([] { AndroidBridge::Reset(); });
    return st;
  }();
  return *s;
}

// Records the call and runs its answer outside the lock.
engine::Value Dispatch(JavaCall call) {
  BridgeState& s = State();
  std::shared_ptr<const AndroidBridge::Answer> answer;
  {
    // The lock ends before the answer runs. An answer may call the bridge again, and std::mutex is
    // not recursive, so holding it would deadlock.
    std::lock_guard lock(s.mutex);
    s.calls.push_back(call);
    // Only the two names are matched. Overloads that differ in arguments or signature share an
    // answer, as do a field and a method of the same name.
    auto it = s.answers.find({call.className, call.method});
    if (it != s.answers.end()) answer = it->second;
  }
  // If the answer throws, the call is already in the log.
  return answer ? (*answer)(call) : engine::Value();
}

}  // namespace

engine::Value AndroidBridge::CallStatic(const std::string& className, const std::string& method,
                                        std::vector<engine::Value> args) {
  return Dispatch({JavaCall::Kind::CallStatic, className, 0, method, std::move(args), {}});
}

engine::Value AndroidBridge::Call(const JavaRef& object, const std::string& method, std::vector<engine::Value> args) {
  // Checked before the receiver is read, so a call on null throws without being recorded.
  if (!object) throw engine::NullReferenceError();
  return Dispatch({JavaCall::Kind::Call, object->className(), object->id(), method, std::move(args), {}});
}

engine::Value AndroidBridge::GetStatic(const std::string& className, const std::string& field) {
  return Dispatch({JavaCall::Kind::GetStatic, className, 0, field, {}, {}});
}

JavaRef AndroidBridge::New(const std::string& className, std::vector<engine::Value> args) {
  JavaRef made = MakeObject(className);
  // The handle is made first so that the record carries its id. The answer's value is dropped: an
  // answer for "<init>" can throw, but cannot replace the object.
  Dispatch({JavaCall::Kind::New, className, made->id(), "<init>", std::move(args), {}});
  return made;
}

JavaMethodId AndroidBridge::GetMethodID(const std::string& className, const std::string& name,
                                        const std::string& signature) {
  // The lookup goes through Dispatch under the method's own name, so an answer set for that method
  // runs here too and its value is ignored.
  Dispatch({JavaCall::Kind::MethodId, className, 0, name, {}, signature});
  return {className, name, signature};
}

engine::Value AndroidBridge::CallMethod(const JavaRef& object, const JavaMethodId& id, std::vector<engine::Value> args) {
  if (!object) throw engine::NullReferenceError();
  // The class comes from the object, not from the id, so answers are found under the receiver's
  // class even if the id was looked up on another.
  return Dispatch({JavaCall::Kind::Call, object->className(), object->id(), id.name, std::move(args), id.signature});
}

void AndroidBridge::Release(const JavaRef& object) {
  if (!object) return;
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  s.calls.push_back({JavaCall::Kind::Release, object->className(), object->id(), "<release>", {}, {}});
}

void AndroidBridge::SetAnswer(const std::string& className, const std::string& method, Answer answer) {
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  s.answers[{className, method}] = std::make_shared<const Answer>(std::move(answer));
}

void AndroidBridge::SetAnswer(const std::string& className, const std::string& method, engine::Value value) {
  SetAnswer(className, method, [value](const JavaCall&) { return value; });
}

JavaRef AndroidBridge::MakeObject(const std::string& className) {
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  return std::make_shared<JavaObject>(className, s.next_id++);
}

std::vector<JavaCall> AndroidBridge::Calls() {
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  return s.calls;
}

std::vector<JavaCall> AndroidBridge::CallsOf(const std::string& method) {
  std::vector<JavaCall> out;
  // Calls() returns a copy, so the filter runs on a snapshot without holding the lock.
  for (auto& c : Calls())
    if (c.method == method) out.push_back(c);
  return out;
}

void AndroidBridge::ClearCalls() {
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
}

void AndroidBridge::Reset() {
  BridgeState& s = State();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
  s.answers.clear();
  s.next_id = 1;
}

std::string Describe(const JavaCall& call) {
  std::string out = call.className + "." + call.method + "(";
  for (size_t i = 0; i < call.args.size(); ++i) out += (i ? ", " : "") + call.args[i].ToString();
  return out + ")";
}

}  // namespace sdk
