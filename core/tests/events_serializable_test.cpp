// Serialisable events: stored arguments, callbacks invoked by name, enumeration-keyed events.

#include <gtest/gtest.h>

#include "core/events/convert_util.h"
#include "core/events/enumable_event.h"
#include "core/events/serializable_event.h"
#include "core/tests/callback_target.h"
#include "platform/engine/reflection/scene_data.h"

namespace {

using core_test::Calls;
using core_test::Mood;
using core_test::Target;
using engine::Json;
using engine::LogType;
using engine::TypeRegistry;
using engine::Value;
using VK::Events::ArguementMode;
using VK::Events::ArguementSerializeType;
using VK::Events::CallState;
using VK::Events::SerializableArguement;
using VK::Events::SerializableCallback;
using VK::Events::SerializableEvent;

// Gives the enum-keyed template a concrete, registrable type with Mood keys and SerializableEvent
// values.
class StateEvents : public VK::Events::EnumableEvent<Mood, SerializableEvent> {
 public:
  static const engine::TypeInfo& RegisterType() {
    static const engine::TypeInfo& t = engine::TypeBuilder<StateEvents>("CoreTest.StateEvents")
                                           .Base<VK::Events::EnumableEventBase>()
                                           .Apply(Describe<StateEvents>)
                                           .Done();
    return t;
  }
};

// A component holding an event, as a widget would.
class Widget : public engine::Behaviour {
 public:
  SerializableEvent onClick;
  StateEvents states;
  static const engine::TypeInfo& RegisterType() {
    // The lambda makes both steps part of one static initialisation: StateEvents is registered
    // first, because Widget then describes a field of that type, and the whole runs once.
    static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
      StateEvents::RegisterType();
      return engine::TypeBuilder<Widget>("CoreTest.Widget")
          .Base<engine::Behaviour>()
          .Serialized("onClick", &Widget::onClick)
          .Serialized("states", &Widget::states)
          .Done();
    }();
    return t;
  }
};

class SerializableEventTest : public core_test::CallbackFixture {
 protected:
  void SetUp() override {
    CallbackFixture::SetUp();
    // This also registers StateEvents, so the tests that use it without a Widget need no call of
    // their own.
    Widget::RegisterType();
  }

 public:
  // A callback to `name` on the target, its arguments built from the method's parameters.
  std::shared_ptr<SerializableCallback> Callback(const char* name) {
    return std::make_shared<SerializableCallback>(target, Method(name));
  }
  static Json Stored(const SerializableArguement& a) { return engine::ToJson(a); }
};

TEST_F(SerializableEventTest, ArgumentsStoreTheirKindsInTheIntFields) {
  SerializableArguement f(Float());
  f.set_floatValue(1.0f);
  // Floats are kept as their raw bits in an integer field. 1.0f has sign 0, exponent 127 and
  // fraction 0, and 127 * 2^23 is 1065353216.
  EXPECT_EQ(Stored(f)["_x"], 1065353216);
  EXPECT_EQ(f.floatValue(), 1.0f);

  SerializableArguement r(TypeRegistry::Of<engine::Rect>());
  r.set_rectValue({1, 2, 3, 4});
  const Json rj = Stored(r);
  EXPECT_EQ(rj["_serializeType"], 10);
  // The third number of the rect goes to _z, again as bits and not rounded to the integer 3.
  EXPECT_EQ(rj["_z"], VK::Events::ConvertUtil::BitConvertFloatToInt(3.0f));
  EXPECT_EQ(r.rectValue(), engine::Rect(1, 2, 3, 4));

  SerializableArguement b;
  engine::FromJson(Json::parse(R"({"_serializeType":3,"_x":5})"), b);
  // Any nonzero _x would do for true: the stored 5 reads as true, and objectValue() gives a proper
  // Boolean rather than the number.
  EXPECT_TRUE(b.boolValue());
  EXPECT_EQ(b.objectValue(), Value(true));

  struct KindCase {
    const engine::TypeInfo* type;
    ArguementSerializeType kind;
  } kinds[] = {
      {Text(), ArguementSerializeType::String},
      {Int(), ArguementSerializeType::Int},
      {&TypeRegistry::Boolean(), ArguementSerializeType::Bool},
      {TypeRegistry::Of<engine::Vector4>(), ArguementSerializeType::Vector4},
      {TypeRegistry::Of<engine::Quaternion>(), ArguementSerializeType::Quaternion},
      {&Target::RegisterType(), ArguementSerializeType::Object},
      {TypeRegistry::Of<Mood>(), ArguementSerializeType::Enum},
  };
  // The constructor picks the kind from the type, and type() must lead back to the very same
  // TypeInfo, also for the object and enum kinds, where the kind alone does not name the type.
  for (const auto& c : kinds) {
    SerializableArguement a(c.type);
    EXPECT_EQ(a.serializeType(), c.kind) << c.type->FullName();
    EXPECT_EQ(a.type(), c.type) << c.type->FullName();
  }
  SerializableArguement v4(TypeRegistry::Of<engine::Vector4>());
  EXPECT_EQ(v4.vector4Value(), engine::Vector4(0, 0, 0, 0));
  // A new quaternion argument has all fields at zero, so w is 0. That is not the identity
  // rotation, whose w is 1.
  EXPECT_EQ(SerializableArguement(TypeRegistry::Of<engine::Quaternion>()).quaternionValue().w, 0.0f);
  // An object argument keeps its type as an assembly-qualified name in the string field.
  EXPECT_EQ(Stored(SerializableArguement(&Target::RegisterType()))["_string"], "CoreTest.Target, Client");
}

TEST_F(SerializableEventTest, KindErrors) {
  try {
    SerializableArguement a(&TypeRegistry::EngineObject());  // the engine object type itself has no kind
    // Reached only if the constructor did not throw. FAIL() returns from the test instead of
    // throwing, so the catch below cannot swallow it.
    FAIL();
  } catch (const engine::NotImplementedError& e) {
    EXPECT_STREQ(e.what(), "unsupport type:TarnEngine.Object");
  }
  EXPECT_THROW(SerializableArguement(TypeRegistry::Of<core_test::Spot>()), engine::NotImplementedError);
  SerializableArguement i(Int());
  try {
    // The setter checks the kind before it writes, so an Int argument cannot have its field
    // overwritten with float bits.
    i.set_floatValue(1.0f);
    FAIL();
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "This operation is only valid when ArguementSerializeType is Float, current is Int");
  }
  // The string getter does check the kind, unlike the float getter on the next line.
  EXPECT_THROW(i.stringValue(), engine::InvalidOperationError);
  EXPECT_EQ(i.floatValue(), 0.0f);  // plain getters read the fields as they are
  // Arguments are built in the constructor, so a parameter type without a kind fails there and not
  // at the first call.
  EXPECT_THROW(SerializableCallback(target, Method("TakeObject")), engine::NotImplementedError);
}

TEST_F(SerializableEventTest, StaticCallbacksPassTheirStoredValues) {
  auto cb = Callback("SetInt");
  (*cb->arguements())[0].set_intValue(7);
  const Value ignored[] = {Value(99)};
  // A new callback passes its stored 7; the 99 handed to Invoke is ignored, and so is the empty
  // list in the next call.
  cb->Invoke(ignored);
  cb->Invoke({});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInt 7", "SetInt 7"}));

  auto mood = Callback("TakeMood");
  // Kind 14 is an enum: the type name comes from _string and the number of the enumerator from _x,
  // here 2.
  engine::FromJson(Json::parse(R"({"_arguements":[{"_serializeType":14,"_string":"CoreTest.Mood, Client","_x":2}]})"),
                   *mood);
  mood->Invoke({});
  EXPECT_EQ(Calls().back(), "TakeMood 2");

  auto other = Callback("TakeTarget");
  engine::FromJson(Json::parse(R"({"_arguements":[{"_serializeType":4,"_string":"CoreTest.Target, Client"}]})"), *other);
  // Kind 4 is an object. The record names a type but holds no reference, so the method receives
  // null.
  other->Invoke({});
  EXPECT_EQ(Calls().back(), "TakeTarget null");
}

TEST_F(SerializableEventTest, CallStatesAndModes) {
  SerializableEvent evt;
  auto& group = evt.EnsurePersistentCalls().callbacks();
  // One callback per state. Off is skipped and the other two run, which gives the two recorded
  // calls expected below.
  for (CallState s : {CallState::Off, CallState::EditorAndRuntime, CallState::RuntimeOnly}) {
    auto cb = Callback("Ping");
    cb->set_callState(s);
    group.push_back(cb);
  }
  int runtime = 0;
  evt.AddRuntimeCall(engine::Delegate<void()>::Keyed(&runtime, [&runtime] { ++runtime; }));
  evt.Invoke();
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(runtime, 1);

  // A Dynamic callback with a parameter, reached through Invoke(), fails; nothing after it runs.
  auto dyn = Callback("SetInt");
  dyn->set_arguementMode(ArguementMode::Dynamic);
  // Index 1 puts it after the Off callback and ahead of the two Pings, so a failure here must
  // leave the call list empty.
  group.insert(group.begin() + 1, dyn);
  Calls().clear();
  try {
    evt.Invoke();
    FAIL();
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "arguements count mismatch for <CoreTest.Target.SetInt>");
  }
  // Still 1 from the first Invoke: runtime calls come after the persistent ones, so the exception
  // kept them from running.
  EXPECT_EQ(runtime, 1);
  EXPECT_TRUE(Calls().empty());
  const Value five[] = {Value(5)};
  // With one value supplied the Dynamic callback receives the 5, while the Pings take no argument
  // and are not disturbed by it.
  evt.InvokePersistentCalls(five);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInt 5", "Ping", "Ping"}));
}

TEST_F(SerializableEventTest, FailuresToBuildAreReportedOnce) {
  auto missing = std::make_shared<SerializableCallback>();
  // A null method is accepted and just sets the target. The JSON below holds only the name, so
  // loading it leaves that target in place, and the warning can name CoreTest.Target.
  missing->Reset(target, nullptr);
  engine::FromJson(Json::parse(R"({"_funcName":"Vanish"})"), *missing);
  SerializableEvent evt;
  evt.EnsurePersistentCalls().callbacks().push_back(missing);
  evt.EnsurePersistentCalls().callbacks().push_back(Callback("Ping"));
  evt.Invoke();
  evt.Invoke();
  // Two Invokes but one warning: the callback remembers that it could not be built and stays quiet
  // the second time.
  EXPECT_EQ(CountLogs(LogType::Warning, "failed to invoke method:CoreTest.Target.Vanish"), 1);
  EXPECT_EQ(Calls().size(), 2u);  // the others go on

  // A callback without target: an exception log, once.
  auto orphan = std::make_shared<SerializableCallback>();
  // Only a method name is loaded, so there is neither a target nor a type in which to look the
  // method up. Invoke logs this and does not throw.
  engine::FromJson(Json::parse(R"({"_funcName":"Ping"})"), *orphan);
  orphan->Invoke({});
  orphan->Invoke({});
  EXPECT_EQ(CountLogs(LogType::Exception, "NullReferenceException"), 1);
  ExpectLog(LogType::Exception, "NullReferenceException");

  // An error inside the method propagates and stops the group.
  SerializableEvent boom;
  boom.EnsurePersistentCalls().callbacks().push_back(Callback("Boom"));
  boom.EnsurePersistentCalls().callbacks().push_back(Callback("Ping"));
  Calls().clear();
  // Unlike a callback that cannot be built, a method that throws ends the group, so the Ping
  // behind it is not reached.
  EXPECT_THROW(boom.Invoke(), engine::InvalidOperationError);
  EXPECT_EQ(Calls(), std::vector<std::string>{"Boom"});

  // After Reset the callback tries again.
  missing->Reset(target, Method("Ping"));
  Calls().clear();
  missing->Invoke({});
  EXPECT_EQ(Calls(), std::vector<std::string>{"Ping"});
}

TEST_F(SerializableEventTest, ResetChecksTheTarget) {
  SerializableCallback cb;
  // A bare scene object is not a Target, the type that declares Ping, so Reset must refuse the
  // pair.
  auto* stranger = engine::SceneObject::Create("S");
  try {
    cb.Reset(stranger, Method("Ping"));
    FAIL();
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "typemismatch TarnEngine.SceneObject vs CoreTest.Target");
  }
  // A method without a target is an error, whereas a target without a method was accepted in the
  // test above.
  EXPECT_THROW(cb.Reset(nullptr, Method("Ping")), engine::ArgumentNullError);
  cb.Reset(target, Method("Move"));
  // Reset builds one argument per parameter of the method, with names and kinds taken from it.
  // ASSERT guards the two index accesses below.
  ASSERT_EQ(cb.arguementsCount(), 2);
  EXPECT_EQ((*cb.arguements())[0].arguementName(), "index");
  EXPECT_EQ((*cb.arguements())[1].serializeType(), ArguementSerializeType::Vector3);
  cb.Reset(target, Method("Ping"));
  // The arguments are replaced, not added to: the two of Move give way to none for Ping.
  EXPECT_EQ(cb.arguementsCount(), 0);
}

TEST_F(SerializableEventTest, JsonRoundTripOfAnEventInAComponent) {
  auto* w = engine::SceneObject::Create("W")->AddComponent<Widget>();
  auto move = Callback("Move");
  (*move->arguements())[0].set_intValue(3);
  (*move->arguements())[1].set_vector3Value({1, 0.5f, 0});
  w->onClick.EnsurePersistentCalls().callbacks().push_back(move);
  auto text = Callback("SetText");
  (*text->arguements())[0].set_stringValue("hi");
  text->set_callState(CallState::EditorAndRuntime);
  w->onClick.EnsurePersistentCalls().callbacks().push_back(text);

  auto* root = w->GetSceneObject();
  // The target has to be inside the written tree for its reference to be stored as a path, here
  // the child name "T".
  target->GetTransform()->SetParent(root->GetTransform());
  const Json data = engine::SceneData::Write(*root);
  const Json& stored = data["components"][1]["onClick"]["_persistentCalls"]["_callbacks"][0];
  EXPECT_EQ(stored["_target"].dump(), R"({"$ref":"T","$component":1})");
  EXPECT_EQ(stored["_funcName"], "Move");
  // The state of `move` was never set, so 2 is what a new callback starts with.
  EXPECT_EQ(stored["_callState"], 2);
  EXPECT_EQ(stored["_arguements"][1]["_y"], VK::Events::ConvertUtil::BitConvertFloatToInt(0.5f));

  engine::SceneObject* copy = engine::SceneData::Read(data);
  Calls().clear();
  copy->GetComponent<Widget>()->onClick.Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Move 3 (1.00, 0.50, 0.00)", "SetText 'hi'"}));
  // The copy has already been invoked at this point, so this also shows that invoking leaves no
  // trace in the stored data.
  EXPECT_EQ(engine::SceneData::Write(*copy), data);
}

TEST_F(SerializableEventTest, ClonesCopyRecordsNotCaches) {
  auto cb = Callback("SetInt");
  (*cb->arguements())[0].set_intValue(1);
  // Invoked before cloning so that the original has already resolved its call; the clone must
  // still start without one.
  cb->Invoke({});
  auto copy = cb->Clone();
  EXPECT_EQ(copy->cachedCall(), nullptr);
  (*copy->arguements())[0].set_intValue(2);
  copy->Invoke({});
  cb->Invoke({});
  // Setting 2 on the copy leaves the original at 1, so the two do not share their arguments.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInt 1", "SetInt 2", "SetInt 1"}));

  SerializableEvent evt;
  evt.EnsurePersistentCalls().callbacks().push_back(cb);
  evt.AddRuntimeCall(engine::Delegate<void()>::Keyed(this, [] { Calls().push_back("runtime"); }));
  auto twin = evt.CloneEvent();
  // The clone has its own persistent group, so editing that list in one event leaves the other
  // alone. Runtime callbacks are carried over as well.
  EXPECT_NE(twin->persistentCalls(), evt.persistentCalls());
  EXPECT_EQ(twin->runtimeCallCount(), 1);
  Calls().clear();
  twin->Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInt 1", "runtime"}));
}

TEST_F(SerializableEventTest, EnumerationKeyedEvents) {
  // Builds a new event per call, so that two events in a list are different objects and can be
  // told apart by pointer.
  auto ping = [this] {
    auto e = std::make_shared<SerializableEvent>();
    e->EnsurePersistentCalls().callbacks().push_back(Callback("Ping"));
    return e;
  };
  struct Case {
    const char* enums;
    int events;
    std::vector<bool> found;  // Calm, Angry, Sleepy
    int duplicates;
  } cases[] = {
      {"[0,1]", 2, {true, true, false}, 0},
      {"[0,1,2]", 2, {false, false, false}, 0},  // uneven lists: no event for any key
      {"[1,1]", 2, {false, true, false}, 1},
      {"[]", 0, {false, false, false}, 0},
  };
  for (const auto& c : cases) {
    ClearLogs();
    StateEvents states;
    Json events = Json::array();
    for (int i = 0; i < c.events; ++i) events.push_back(engine::ToJson(*ping()));
    // The keys and the events are stored as two parallel lists; loading pairs them by index into
    // the lookup that GetEvent uses.
    engine::FromJson(Json{{"_enums", Json::parse(c.enums)}, {"_events", events}}, states);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(states.GetEvent(static_cast<Mood>(k)) != nullptr, c.found[k]) << c.enums << " " << k;
    // A repeated key is reported once, and the event under it can still be found.
    EXPECT_EQ(CountLogs(LogType::Warning, "Duplicate key:Angry"), c.duplicates) << c.enums;
  }
  // The first of a duplicated key wins.
  StateEvents states;
  states.enums() = {Mood::Angry, Mood::Angry};
  states.events() = {ping(), ping()};
  // Filling the lists from code does not build the lookup, so the step that follows a load is run
  // by hand.
  states.OnAfterLoad();
  // Both events would behave alike when invoked, so the pointer is compared to show that index 0
  // was kept and not index 1.
  EXPECT_EQ(states.GetEvent(Mood::Angry), states.events()[0]);
}

}  // namespace
