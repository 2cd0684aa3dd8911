#pragma once
// A registered behaviour for the reflective-call and callback-record tests:
// each method records its call in Calls().

#include <string>
#include <vector>

#include "core/core_types.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"

namespace core_test {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

enum class Mood { Calm = 0, Angry = 1, Sleepy = 2 };

struct Spot {
  int x = 0;
  std::string label;
};

class Target : public engine::Behaviour {
 public:
  void Ping() { Calls().push_back("Ping"); }
  void SetInt(int v) { Calls().push_back("SetInt " + std::to_string(v)); }
  void SetFloat(float v) { Calls().push_back("SetFloat " + engine::FormatNumber(v, "R")); }
  void SetBool(bool v) { Calls().push_back(std::string("SetBool ") + (v ? "true" : "false")); }
  void SetText(const std::string& s) { Calls().push_back("SetText '" + s + "'"); }
  void Move(int i, engine::Vector3 v) { Calls().push_back("Move " + std::to_string(i) + " " + v.ToString()); }
  bool Check(const std::string& s) { return s == "yes"; }
  int Four(int a, int b, int c, int d) { return a + b + c + d; }
  void Five(int, int, int, int, int) {}
  void TakeTarget(Target* t) { Calls().push_back(std::string("TakeTarget ") + (t ? t->Name() : "null")); }
  void TakeObject(engine::Object*) {}
  void TakeMood(Mood m) { Calls().push_back("TakeMood " + std::to_string(static_cast<int>(m))); }
  void TakeRect(engine::Rect r) { Calls().push_back("TakeRect " + r.ToString()); }
  void TakeVector4(engine::Vector4) {}
  void TakeSpot(Spot s) { Calls().push_back("TakeSpot " + std::to_string(s.x) + " " + s.label); }
  void Boom() {
    Calls().push_back("Boom");
    throw engine::InvalidOperationError("boom");
  }

  static const engine::TypeInfo& RegisterType() {
    static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
      engine::TypeBuilder<Mood>("CoreTest.Mood")
          .Enum("Calm", Mood::Calm)
          .Enum("Angry", Mood::Angry)
          .Enum("Sleepy", Mood::Sleepy)
          .Done();
      engine::TypeBuilder<Spot>("CoreTest.Spot")
          .Constructor<>()
          .Serialized("x", &Spot::x)
          .Serialized("label", &Spot::label)
          .Done();
      return engine::TypeBuilder<Target>("CoreTest.Target")
          .Base<engine::Behaviour>()
          .Method("Ping", &Target::Ping)
          .Method("SetInt", &Target::SetInt, {"value"})
          .Method("SetFloat", &Target::SetFloat, {"value"})
          .Method("SetBool", &Target::SetBool, {"value"})
          .Method("SetText", &Target::SetText, {"text"})
          .Method("Move", &Target::Move, {"index", "to"})
          .Method("Check", &Target::Check, {"text"})
          .Method("Four", &Target::Four)
          .Method("Five", &Target::Five)
          .Method("TakeTarget", &Target::TakeTarget, {"other"})
          .Method("TakeObject", &Target::TakeObject, {"any"})
          .Method("TakeMood", &Target::TakeMood, {"mood"})
          .Method("TakeRect", &Target::TakeRect, {"rect"})
          .Method("TakeVector4", &Target::TakeVector4, {"v"})
          .Method("TakeSpot", &Target::TakeSpot, {"spot"})
          .Method("Boom", &Target::Boom)
          .Done();
    }();
    return t;
  }
};

// An engine fixture with the core types and the test target registered.
class CallbackFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CoreUtilities::RegisterCoreTypes();
    Target::RegisterType();
    Calls().clear();
    target = engine::SceneObject::Create("T")->AddComponent<Target>();
  }

 public:
  const engine::MethodInfo* Method(const char* name) const {
    auto methods = Target::RegisterType().FindMethods(name);
    return methods.empty() ? nullptr : methods.front();
  }
  static const engine::TypeInfo* Int() { return &engine::TypeRegistry::Int32(); }
  static const engine::TypeInfo* Float() { return &engine::TypeRegistry::Single(); }
  static const engine::TypeInfo* Text() { return &engine::TypeRegistry::String(); }

  Target* target = nullptr;
};

}  // namespace core_test
