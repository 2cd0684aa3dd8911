// Action records: persistent function calls, action events, enum-keyed events, named events, list wrappers.

#include <gtest/gtest.h>

#include "core/action/action_event.h"
#include "core/action/advanced_event_register.h"
#include "core/action/beautiful_list.h"
#include "core/action/enumable_tarn_events.h"
#include "core/action/event_firer.h"
#include "core/action/type_internal_util.h"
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
using UDesign::Action::ActionEventType;
using UDesign::Action::ActionObject;
using UDesign::Action::FuncParamPersistent;
using UDesign::Action::FunctionGroupPersistent;
using UDesign::Action::FunctionPersistent;

// Concrete subclass, so that the enum-keyed event template can be registered under a name and
// loaded through reflection as a real type.
class MoodEvents : public UDesign::Action::EnumableTarnEvents<Mood> {
 public:
  static const engine::TypeInfo& RegisterType() {
    // The function-local static builds the description once; later calls return the same TypeInfo,
    // so calling RegisterType again in each test's SetUp is harmless.
    static const engine::TypeInfo& t = engine::TypeBuilder<MoodEvents>("CoreTest.MoodEvents")
                                           .Base<UDesign::Action::EnumableTarnEventsBase>()
                                           .Apply(Describe<MoodEvents>)
                                           .Done();
    return t;
  }
};

class ActionList : public UDesign::BeautifulList<ActionObject> {
 public:
  static const engine::TypeInfo& RegisterType() {
    static const engine::TypeInfo& t = engine::TypeBuilder<ActionList>("CoreTest.ActionList")
                                           .Base<UDesign::BeautifulListBase>()
                                           .Apply(Describe<ActionList>)
                                           .Done();
    return t;
  }
};

class ActionTest : public core_test::CallbackFixture {
 protected:
  // The base SetUp runs first. The two local types are registered only when RegisterType is
  // called, so that happens here, before a test body loads or saves them.
  void SetUp() override {
    CallbackFixture::SetUp();
    MoodEvents::RegisterType();
    ActionList::RegisterType();
  }

 public:
  // A call to `func` on the target with parameters given as {type name, text}.
  std::shared_ptr<FunctionPersistent> Call(const char* func, std::vector<std::pair<const char*, const char*>> params = {}) {
    // Bound to the fixture's `target`; a call on another object has to build its record by hand.
    auto f = std::make_shared<FunctionPersistent>(target, func);
    for (auto& [type, text] : params) {
      auto p = std::make_shared<FuncParamPersistent>();
      // Parameters are filled through JSON rather than the setters, so that they go through the
      // load path that turns a type name and text into a value.
      engine::FromJson(Json{{"_typename", type}, {"_json", text}}, *p);
      f->paramsPersistent().push_back(p);
    }
    return f;
  }
  // Loads one record and returns the value it rebuilt. It needs no target or fixture state, so it
  // can be static.
  static Value Param(const char* type, const char* text) {
    FuncParamPersistent p;
    engine::FromJson(Json{{"_typename", type}, {"_json", text}}, p);
    return p.value();
  }
};

TEST_F(ActionTest, ParametersAreRebuiltAfterLoad) {
  struct Case {
    const char* type;
    const char* text;
    Value want;
  };
  // Text that does not fit its type gives that type's default instead of an error. 99999999999 is
  // past the Int32 maximum of 2147483647 and becomes 0; 256 is one past the Byte maximum and
  // becomes 0, while 255 is kept. Spaces around a number and a thousands comma are accepted, and
  // "yes" is not a true Boolean. A type name that cannot be found, or an empty one, gives a null
  // value whatever the text says.
  const std::vector<Case> cases = {
      {"System.Int32", "12", Value(12)},
      {"System.Int32", "x", Value(0)},
      {"System.Int32", " -3 ", Value(-3)},
      {"System.Int32", "99999999999", Value(0)},
      {"System.Single", "0.5", Value(0.5f)},
      {"System.Single", "1,000.5", Value(1000.5f)},
      {"System.Double", "1e-3", Value(0.001)},
      {"System.Boolean", "True", Value(true)},
      {"System.Boolean", "yes", Value(false)},
      {"System.Byte", "255", Value(255)},
      {"System.Byte", "256", Value(0)},
      {"System.Int64, mscorlib", "-9000000000", Value(int64_t{-9000000000})},
      {"System.String", "plain text", Value("plain text")},
      {"CoreTest.Mood, Client", "1", Value::Box(Mood::Angry)},
      {"TarnEngine.Vector3, TarnEngine", R"({"x":1,"y":2,"z":3})", Value::Box(engine::Vector3(1, 2, 3))},
      {"No.Such.Type", "12", Value()},
      {"", "12", Value()},
  };
  // The type and text are streamed into the message because a failure in the loop would otherwise
  // not tell which row it came from.
  for (const auto& c : cases) EXPECT_EQ(Param(c.type, c.text), c.want) << c.type << " " << c.text;
  EXPECT_EQ(Param("CoreTest.Spot, Client", R"({"x":4,"label":"dock"})").As<core_test::Spot>().label, "dock");
  // Broken JSON for a struct still gives a Spot, with its default fields, and not a null value;
  // As<Spot>() relies on that.
  EXPECT_EQ(Param("CoreTest.Spot, Client", "{not json").As<core_test::Spot>().x, 0);
  // The default for text is null, not an empty string.
  EXPECT_EQ(UDesign::Action::TypeInternalUtil::GetDefaultValue(Text()), Value());

  // A parameter of the engine's Object type itself keeps its value as a reference, as every object type does.
  engine::ReadContext ctx;
  // This resolver ignores the path and component index it is given and answers with `target`, so
  // the empty "$ref" below loads as the target.
  ctx.tree = [this](std::string_view, std::optional<int>, const engine::TypeInfo*) -> engine::Object* { return target; };
  FuncParamPersistent any;
  engine::FromJson(Json{{"_typename", "TarnEngine.Object, TarnEngine"}, {"_json", ""}, {"_refValue", {{"$ref", ""}}}},
                   any, ctx);
  EXPECT_EQ(any.value(), Value(target));
  // The object lives in the reference field, so the text field stays empty when the record is
  // saved again.
  EXPECT_EQ(engine::ToJson(any)["_json"], "");
}

TEST_F(ActionTest, ParametersWriteTheirValueBeforeSave) {
  FuncParamPersistent p;
  p.set_type(Float());
  // Setting the type alone already gives the record a value, the default of that type.
  EXPECT_EQ(p.value(), Value(0.0f));
  p.set_value(Value(0.25f));
  Json j = engine::ToJson(p);
  // A type set from code is written with its assembly name. Loading accepts the short form
  // "System.Single" as well, as the table in the test above shows.
  EXPECT_EQ(j["_typename"], "System.Single, mscorlib");
  EXPECT_EQ(j["_json"], "0.25");
  // The same record changes type twice. Each save must show the text or reference of the latest
  // type, with nothing left over from the one before.
  p.set_type(TypeRegistry::Of<engine::Vector3>());
  p.set_value(Value::Box(engine::Vector3(1, 0, 0)));
  EXPECT_EQ(engine::ToJson(p)["_json"], R"({"x":1.0,"y":0.0,"z":0.0})");
  p.set_type(&Target::RegisterType());
  p.set_value(Value(target));
  EXPECT_EQ(engine::ToJson(p)["_refValue"].is_null(), true);  // outside any tree: not stored, with a warning
  FuncParamPersistent lost;
  engine::FromJson(Json{{"_typename", "Gone.Type"}, {"_json", "1"}}, lost);
  // Without a resolved type there is no value to write: the loaded "1" is not carried over, and
  // the save gives a null text and a warning.
  EXPECT_TRUE(engine::ToJson(lost)["_json"].is_null());
  ExpectLog(LogType::Warning, "type is null");
}

TEST_F(ActionTest, NullTextStaysApartFromEmptyText) {
  // Null and the empty string look alike as text, so both go through a save and a load to show
  // that neither turns into the other.
  for (const Value& given : {Value(), Value(std::string())}) {
    FuncParamPersistent p;
    p.set_type(Text());
    EXPECT_EQ(p.value(), Value());  // text defaults to null
    p.set_value(given);
    const Json saved = engine::ToJson(p);
    // The difference is kept in the JSON itself: a null value is stored as null, an empty string
    // as "".
    EXPECT_EQ(saved["_json"].is_null(), given.IsNull());
    FuncParamPersistent back;
    engine::FromJson(saved, back);
    EXPECT_EQ(back.value(), given);
  }
}

TEST_F(ActionTest, RecordTextThatIsNotUtf8IsSavedWithReplacementCharacters) {
  FuncParamPersistent p;
  p.set_type(TypeRegistry::Of<core_test::Spot>());
  core_test::Spot spot;
  // The byte FF cannot occur in UTF-8. The space after \xff matters: a hex escape takes in all hex
  // digits that follow, so a "b" directly after it would become part of the escape.
  spot.label = "bad \xff byte";
  p.set_value(Value::Box(spot));
  Json saved;
  // ASSERT and not EXPECT, because the load below needs the saved record.
  ASSERT_NO_THROW(saved = engine::ToJson(p));
  FuncParamPersistent back;
  engine::FromJson(saved, back);
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. One bad byte becomes one such
  // character and the text around it stays.
  EXPECT_EQ(back.value().As<core_test::Spot>().label, "bad \xEF\xBF\xBD byte");
}

TEST_F(ActionTest, FunctionCallsFindTheirMethodAtEveryCall) {
  auto f = Call("SetInt", {{"System.Int32", "12"}});
  f->Invoke();
  // The second run of the same record must work like the first, with the stored 12 passed again.
  f->Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInt 12", "SetInt 12"}));
  Call("TakeMood", {{"CoreTest.Mood, Client", "2"}})->Invoke();
  Call("Move", {{"System.Int32", "1"}, {"TarnEngine.Vector3, TarnEngine", R"({"x":0,"y":1,"z":0})"}})->Invoke();
  EXPECT_EQ(Calls().back(), "Move 1 (0.00, 1.00, 0.00)");
  // An engine method on the scene object itself.
  auto deactivate = std::make_shared<FunctionPersistent>(target->GetSceneObject(), "SetActive");
  // Call() binds to `target`, so this record, whose target is the scene object, gets its parameter
  // added by hand.
  auto flag = std::make_shared<FuncParamPersistent>();
  engine::FromJson(Json{{"_typename", "System.Boolean"}, {"_json", "False"}}, *flag);
  deactivate->paramsPersistent().push_back(flag);
  deactivate->Invoke();
  EXPECT_FALSE(target->GetSceneObject()->ActiveSelf());
}

TEST_F(ActionTest, FailingCallsLogAndRethrow) {
  struct Case {
    // Factories instead of finished records let each call be built after the logs are cleared.
    // They reach Call() through an ActionTest reference, which a derived test class may do only
    // because Call() is public.
    std::function<std::shared_ptr<FunctionPersistent>(ActionTest&)> make;
    const char* name;
  };
  // The rows fail at different points: a parameter type that cannot be resolved, a method that
  // does not exist, a method that throws while running, and a null target.
  const std::vector<Case> cases = {
      {[](ActionTest& t) { return t.Call("SetInt", {{"No.Such.Type", "12"}}); }, "SetInt"},  // lookup fails
      {[](ActionTest& t) { return t.Call("Nothing"); }, "Nothing"},
      {[](ActionTest& t) { return t.Call("Boom"); }, "Boom"},
      {[](ActionTest&) { return std::make_shared<FunctionPersistent>(nullptr, "Ping"); }, "Ping"},
  };
  for (const auto& c : cases) {
    // Cleared per row, so that the counts of exactly one below belong to this call alone.
    ClearLogs();
    auto f = c.make(*this);
    EXPECT_ANY_THROW(f->Invoke()) << c.name;
    // A failure leaves one error naming the method and one exception log, and the exception still
    // reaches the caller.
    EXPECT_EQ(CountLogs(LogType::Error, std::string("Invoke method failed:") + c.name), 1) << c.name;
    EXPECT_EQ(CountLogs(LogType::Exception, ""), 1) << c.name;
  }
  AllowUnexpectedExceptions();

  // A group of three whose second fails: the first ran, the third never does, nor the listeners.
  UDesign::Action::ActionEvent evt(ActionEventType::OnActive);
  evt.persistentCalls().Add(Call("Ping"));
  evt.persistentCalls().Add(Call("Boom"));
  evt.persistentCalls().Add(Call("SetInt", {{"System.Int32", "3"}}));
  int heard = 0;
  evt.add_onCall(engine::Delegate<void()>::Keyed(&heard, [&heard] { ++heard; }));
  // The failing rows above have already recorded calls, "Boom" among them, since that method
  // records itself before it throws.
  Calls().clear();
  EXPECT_THROW(evt.Invoke(), engine::InvalidOperationError);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Boom"}));
  EXPECT_EQ(heard, 0);
  // Three calls have the indices 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(evt.persistentCalls().Get(3), engine::ArgumentOutOfRangeError);
}

TEST_F(ActionTest, ActionObjectsAndRegisters) {
  ActionObject obj("open");
  obj.EnsureEvent(ActionEventType::OnActive);
  // Looking up a missing event returns null and does not create it; only EnsureEvent adds one.
  EXPECT_EQ(obj.GetEvent(ActionEventType::OnDeactive), nullptr);
  auto off = obj.EnsureEvent(ActionEventType::OnDeactive);
  EXPECT_EQ(obj.events().size(), 2u);
  // A second EnsureEvent for the same type hands back the existing event, so the count stays at 2.
  EXPECT_EQ(obj.EnsureEvent(ActionEventType::OnDeactive), off);
  EXPECT_EQ(obj.events().size(), 2u);

  UDesign::Action::ActionEvent empty;
  empty.Invoke();  // nothing to run, nothing made
  EXPECT_FALSE(empty.HasPersistentCalls());

  UDesign::Action::AdvancedEventRegister reg;
  reg.persistentCalls()->Add(Call("Ping"));
  std::vector<std::string>& calls = Calls();
  // Both delegates share the address of `calls`, so the numbers 1 and 2 are what tells them apart
  // when one is removed.
  auto a = engine::Delegate<void()>::Keyed(&calls, 1, [&calls] { calls.push_back("a"); });
  auto b = engine::Delegate<void()>::Keyed(&calls, 2, [&calls] { calls.push_back("b"); });
  reg.AddListener(a);
  reg.AddListener(b);
  reg.AddListener(a);
  // The listeners are a, b, a at this point: adding a twice keeps both. Removal takes out the
  // first match only, which leaves b, a. The persistent Ping runs ahead of them.
  reg.RemoveListener(a);
  reg.Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "b", "a"}));
}

TEST_F(ActionTest, EnumKeyedEntriesMatchByName) {
  MoodEvents events;
  auto angry = events.EnsureEntry(Mood::Angry);
  EXPECT_EQ(angry->enumName(), "Angry");
  EXPECT_EQ(events.EnsureEntry(Mood::Angry), angry);
  angry->evt().Add(Call("Ping"));
  events.InvokeEvent(Mood::Angry);
  // Firing a key without an entry logs a warning and returns; it neither throws nor creates the
  // entry.
  events.InvokeEvent(Mood::Calm);
  EXPECT_EQ(Calls(), std::vector<std::string>{"Ping"});
  ExpectLog(LogType::Warning, "Can not find event by type = Calm");
  EXPECT_TRUE(events.Contains(Mood::Angry));
  EXPECT_EQ(events.EnsureEntry(static_cast<Mood>(7))->enumName(), "7");  // a value without a name

  // Stored under a name the enumeration no longer has (renamed): not found; the first match wins.
  engine::FromJson(Json::parse(R"({"_entrys":[{"_enumName":"Furious"},{"_enumName":"Calm"},{"_enumName":"Calm"}]})"),
                   events);
  // Loading replaces the entries instead of adding to them: the earlier "Angry" and "7" are gone
  // and the three stored ones remain, duplicates included.
  EXPECT_EQ(events.eventCount(), 3);
  EXPECT_FALSE(events.Contains(Mood::Angry));
  // Index 0 is the unknown "Furious", so the first "Calm" sits at index 1 and hides the one at
  // index 2.
  EXPECT_EQ(events.GetEntry(Mood::Calm), events.entrys()[1]);
  events.Clear();
  EXPECT_EQ(events.eventCount(), 0);
}

TEST_F(ActionTest, NamedEventsAndTheFireHook) {
  auto* firer = target->GetSceneObject()->AddComponent<UDesign::EventFirer>();
  std::vector<std::string> fired;
  UDesign::EventFirer::set_onEventFire(UDesign::EventFirer::FireHook::Keyed(
      &fired, [&fired](UDesign::EventFirer* f, std::string name) { fired.push_back((f ? f->Name() : "-") + ":" + name); }));
  // Two entries of the same name, as stored data may hold them.
  engine::ReadContext ctx;
  // As in the parameter test, any reference resolves to `target`, so both stored calls run on it.
  ctx.tree = [this](std::string_view, std::optional<int>, const engine::TypeInfo*) -> engine::Object* { return target; };
  engine::FromJson(Json::parse(R"({"_eventList":[
      {"_eventName":"go","_persistentCalls":{"_actions":[{"_target":{"$ref":""},"_funcName":"Ping"}]}},
      {"_eventName":"go","_persistentCalls":{"_actions":[{"_target":{"$ref":""},"_funcName":"Boom"}]}}]})"),
                   firer->events(), ctx);
  // Loading does not merge entries that share a name. The second one calls Boom, so running it by
  // mistake would throw.
  EXPECT_EQ(firer->events().Count(), 2);

  firer->Fire("go");     // only the first entry of the name runs
  firer->Fire("nobody"); // no entry: nothing runs, the hook still hears it
  // A global fire has no firer, so the hook receives null and the lambda writes "-".
  UDesign::EventFirer::FireGlobal("world");
  EXPECT_EQ(Calls(), std::vector<std::string>{"Ping"});
  EXPECT_EQ(fired, (std::vector<std::string>{"T:go", "T:nobody", "-:world"}));

  // The runtime callback: set twice keeps the second; an entry invoked before its group was read runs only it.
  auto e = firer->events().EnsureEntry("fresh");
  e->set_onCall(engine::Delegate<void()>::Keyed(&fired, 1, [&fired] { fired.push_back("first"); }));
  e->set_onCall(engine::Delegate<void()>::Keyed(&fired, 2, [&fired] { fired.push_back("second"); }));
  fired.clear();
  firer->Fire("fresh");
  // The entry's own callback runs before the static hook.
  EXPECT_EQ(fired, (std::vector<std::string>{"second", "T:fresh"}));

  // A failing persistent call propagates; the callback and the hook are not called.
  auto bad = firer->events().EnsureEntry("bad");
  bad->persistentCalls().Add(Call("Boom"));
  bad->set_onCall(engine::Delegate<void()>::Keyed(&fired, 3, [&fired] { fired.push_back("after"); }));
  // Emptied so that anything found in `fired` afterwards must come from the failing call.
  fired.clear();
  EXPECT_THROW(firer->Fire("bad"), engine::InvalidOperationError);
  EXPECT_TRUE(fired.empty());
  ExpectLog(LogType::Exception, "boom");

  // Once destroyed the firer has no group: it fires as an empty one.
  engine::Ref<UDesign::EventFirer> ref(firer);
  // The firer was added to the target's own scene object, so `target` is destroyed along with it.
  // Neither raw pointer may be used after this; the Ref reports the loss by turning false.
  engine::DestroyImmediate(firer->GetSceneObject());
  EXPECT_FALSE(ref);
  // The hook is static and its lambda refers to the local `fired`, so it is removed before that
  // vector goes out of scope.
  UDesign::EventFirer::set_onEventFire(nullptr);
  UDesign::EventFirer::FireGlobal("quiet");  // no hook: nothing
}

TEST_F(ActionTest, FiringAfterTheGroupIsGoneDoesNotCrash) {
  auto* firer = target->GetSceneObject()->AddComponent<UDesign::EventFirer>();
  firer->events().EnsureEntry("go")->persistentCalls().Add(Call("Ping"));
  int hooked = 0;
  UDesign::EventFirer::set_onEventFire(
      UDesign::EventFirer::FireHook::Keyed(&hooked, [&hooked](UDesign::EventFirer*, std::string) { ++hooked; }));
  // Called directly instead of destroying the object, so that the firer itself is still alive and
  // Fire can be called on it without its group.
  firer->OnDestroy();  // what destruction does to the group
  firer->Fire("go");
  EXPECT_TRUE(Calls().empty());
  // The missing group stops the Ping but not the hook, which is still told of the event.
  EXPECT_EQ(hooked, 1);
}

TEST_F(ActionTest, StoredFormOfRecordsInAScene) {
  auto* firer = target->GetSceneObject()->AddComponent<UDesign::EventFirer>();
  auto call = Call("Move", {{"System.Int32", "4"}, {"TarnEngine.Vector3, TarnEngine", R"({"x":1,"y":1,"z":1})"}});
  firer->events().EnsureEntry("tap")->persistentCalls().Add(call);
  const Json data = engine::SceneData::Write(*target->GetSceneObject());
  // The firer was added after the target component. The target has index 1, as its stored
  // reference shows, which puts the firer at 2.
  const Json& stored = data["components"][2]["_events"]["_eventList"][0];
  EXPECT_EQ(stored["_eventName"], "tap");
  const Json& fn = stored["_persistentCalls"]["_actions"][0];
  // An empty "$ref" stands for the root of the written tree, here the scene object that holds both
  // components; "$component" picks the component on it.
  EXPECT_EQ(fn["_target"].dump(), R"({"$ref":"","$component":1})");
  // Comparing the dumped text also fixes the order of the keys. The type name is saved in the
  // short form it was loaded with.
  EXPECT_EQ(fn["_paramsPersistent"][0].dump(), R"({"_typename":"System.Int32","_json":"4","_refValue":null})");

  engine::SceneObject* copy = engine::SceneData::Read(data);
  Calls().clear();
  copy->GetComponent<UDesign::EventFirer>()->Fire("tap");
  // The call on the copy shows that target, method name and both parameters survived the trip
  // through JSON.
  EXPECT_EQ(Calls(), std::vector<std::string>{"Move 4 (1.00, 1.00, 1.00)"});

  ActionList list;
  list.values().emplace_back("id-1");
  list.values().back().EnsureEvent(ActionEventType::OnDeactive);
  const Json lj = engine::ToJson(list);
  // OnDeactive is stored as 1. A persistent group that was never asked for is written as null, not
  // as an empty list.
  EXPECT_EQ(lj.dump(), R"({"_values":[{"_actionID":"id-1","_events":[{"_eventType":1,"_persistentCalls":null}]}]})");
  ActionList back;
  engine::FromJson(lj, back);
  // ASSERT, because the next line indexes the first element.
  ASSERT_EQ(back.values().size(), 1u);
  EXPECT_NE(back.values()[0].GetEvent(ActionEventType::OnDeactive), nullptr);
}

}  // namespace
