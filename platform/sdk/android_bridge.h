#pragma once
// A recording stand-in for the engine's bridge to the Android runtime: class
// and object wrappers that call static and instance methods, read static
// fields and make objects by name. Every call is recorded (class, method,
// arguments in order); a test sets what a call answers. Without an answer a
// call returns null. An answer may throw, as a Java exception surfaces.
// Safe from any thread (the bridge attaches the calling thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"

namespace sdk {

// A Java object handle: its class and an id unique in the process.
class JavaObject : public engine::HostObject {
 public:
  JavaObject(std::string className, int64_t id) : className_(std::move(className)), id_(id) {}
  const std::string& className() const { return className_; }
  int64_t id() const { return id_; }
  std::string ToString() const override { return className_ + "#" + std::to_string(id_); }

 private:
  std::string className_;
  int64_t id_;
};
using JavaRef = std::shared_ptr<JavaObject>;

struct JavaCall {
  enum class Kind { CallStatic, Call, GetStatic, New, MethodId, Release };
  Kind kind = Kind::Call;
  std::string className;  // the class called, or the receiver's class
  int64_t objectId = 0;   // the receiver (Call, Release); 0 otherwise
  std::string method;     // method or field name; "<init>" for New
  std::vector<engine::Value> args;
  std::string signature;  // MethodId only
};

// A method looked up once and called many times.
struct JavaMethodId {
  std::string className;
  std::string name;
  std::string signature;
};

class AndroidBridge {
 public:
  using Answer = std::function<engine::Value(const JavaCall&)>;

  static engine::Value CallStatic(const std::string& className, const std::string& method,
                                  std::vector<engine::Value> args = {});
  // Throws engine::NullReferenceError on a null receiver.
  static engine::Value Call(const JavaRef& object, const std::string& method, std::vector<engine::Value> args = {});
  static engine::Value GetStatic(const std::string& className, const std::string& field);
  static JavaRef New(const std::string& className, std::vector<engine::Value> args = {});
  static JavaMethodId GetMethodID(const std::string& className, const std::string& name, const std::string& signature);
  static engine::Value CallMethod(const JavaRef& object, const JavaMethodId& id, std::vector<engine::Value> args);
  // Frees a local reference (recorded).
  static void Release(const JavaRef& object);

  // ---- tests ----
  // What a call of `method` on `className` (static, instance or field) answers.
  static void SetAnswer(const std::string& className, const std::string& method, Answer answer);
  static void SetAnswer(const std::string& className, const std::string& method, engine::Value value);
  // A new handle of that class (unrecorded), for answers.
  static JavaRef MakeObject(const std::string& className);
  static std::vector<JavaCall> Calls();
  // The recorded calls of one method name, in order.
  static std::vector<JavaCall> CallsOf(const std::string& method);
  static void ClearCalls();
  // Calls, answers and ids back to the start (also when an Engine is made or destroyed).
  static void Reset();
};

// "Call ly.Foo.bar(a, 1)"-style text of a call, for test messages.
std::string Describe(const JavaCall& call);

}  // namespace sdk
