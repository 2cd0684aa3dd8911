// UI events: stored calls from scene data first, then runtime listeners.

#include "platform/engine/ui/ui_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::Json;
using engine::SceneData;
using engine::SceneObject;
using engine::UIEvent;

// Checks how a UI event dispatches its two kinds of calls: stored ones, which name a target
// component and a method, and runtime listeners, which are delegates. The receiver's methods
// append a line with their object's name to one shared list, so comparing that list shows what
// ran, on which object and in what order. Stored calls find their method through the type
// registry, so the fixture registers the types before a test body runs, and it empties the list
// because it outlives each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Receiver : public engine::Behaviour {
 public:
  void Ping() { Calls().push_back(Name() + ".Ping"); }
  void Take(int v, std::string s) { Calls().push_back(Name() + ".Take " + std::to_string(v) + s); }
  void OnRuntime(int v, std::string s) { Calls().push_back(Name() + ".runtime " + std::to_string(v) + s); }
  void Unregistered(int, std::string) { Calls().push_back("never"); }
};

class Sender : public engine::Behaviour {
 public:
  UIEvent<int, std::string> onSend;
  UIEvent<> onPing;
};

void Register() {
  // SetUp calls this before every test, but the initializer of a function-local static runs once
  // per process, so the types are registered a single time.
  static bool done = [] {
    // Unregistered is left out on purpose for the test of bad stored calls. OnRuntime is absent
    // too, since it is bound by member pointer and needs no lookup by name.
    engine::TypeBuilder<Receiver>("UIEventTest.Receiver")
        .Base<engine::Behaviour>()
        .Method("Ping", &Receiver::Ping)
        .Method("Take", &Receiver::Take)
        .Done();
    engine::TypeBuilder<Sender>("UIEventTest.Sender")
        .Base<engine::Behaviour>()
        .Serialized("onSend", &Sender::onSend)
        .Serialized("onPing", &Sender::onPing)
        .Done();
    return true;
  }();
  (void)done;
}

class UIEventTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Register();
    Calls().clear();
  }
};

TEST_F(UIEventTest, StoredCallsFromSceneDataRunBeforeRuntimeListeners) {
  auto* root = SceneObject::Create("Root");
  auto* sender = root->AddComponent<Sender>();
  auto* target = SceneObject::Create("Target", root);
  auto* receiver = target->AddComponent<Receiver>();
  sender->onSend.AddPersistentCall(receiver, "Take");
  // Ping takes no parameters while the event carries an int and a string. Void mode lets the call
  // run without them; the same call without this mode is skipped with a warning in a later test.
  sender->onSend.AddPersistentCall(receiver, "Ping", engine::PersistentCallMode::Void);
  sender->onPing.AddPersistentCall(receiver, "Ping");

  Json data = SceneData::Write(*root);
  EXPECT_EQ(data["components"][1]["onSend"]["_persistentCalls"][0].dump(),
            R"({"_target":{"$ref":"Target","$component":1},"_methodName":"Take","_mode":0})");

  SceneObject* copy = SceneData::Read(data);
  auto* copySender = copy->GetComponent<Sender>();
  auto* copyReceiver = copy->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<Receiver>();
  ASSERT_EQ(copySender->onSend.GetPersistentEventCount(), 2);
  // The reference must resolve to the receiver inside the copied tree, not to the original it was
  // written from.
  EXPECT_EQ(copySender->onSend.GetPersistentTarget(0), copyReceiver);
  EXPECT_EQ(copySender->onSend.GetPersistentMethodName(1), "Ping");

  // The log lines carry object names, so renaming the copies makes a call that reached the
  // original receiver show up as "Target." and fail.
  copy->SetName("Copy");
  copyReceiver->GetSceneObject()->SetName("CopyTarget");
  copySender->onSend.AddListener(engine::Delegate<void(int, std::string)>::Bind(copyReceiver, &Receiver::OnRuntime));
  copySender->onSend.Invoke(7, "x");
  copySender->onPing.Invoke();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CopyTarget.Take 7x", "CopyTarget.Ping", "CopyTarget.runtime 7x",
                                               "CopyTarget.Ping"}));
}

TEST_F(UIEventTest, RemoveAllListenersKeepsStoredCalls) {
  auto* obj = SceneObject::Create("R");
  auto* receiver = obj->AddComponent<Receiver>();
  UIEvent<int, std::string> e;
  e.AddPersistentCall(receiver, "Take");
  auto listener = engine::Delegate<void(int, std::string)>::Bind(receiver, &Receiver::OnRuntime);
  e.AddListener(listener);
  e.AddListener(listener);
  e.RemoveListener(listener);
  // Adding the same delegate twice stores it twice, and one removal takes away one entry: 2 - 1 =
  // 1.
  EXPECT_EQ(e.ListenerCount(), 1);
  e.RemoveAllListeners();
  EXPECT_EQ(e.ListenerCount(), 0);
  e.Invoke(1, "a");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Take 1a"}));
  EXPECT_EQ(e.GetPersistentEventCount(), 1);
}

TEST_F(UIEventTest, AListenerAddedDuringInvokeRunsNextTime) {
  UIEvent<int> e;
  int late = 0;
  int key = 0;
  bool added = false;
  e.AddListener(engine::Delegate<void(int)>::Keyed(&key, 1, [&](int) {
    Calls().push_back("first");
    // The outer listener runs on both invokes; the flag keeps it from adding a second late
    // listener.
    if (!added) {
      added = true;
      e.AddListener(engine::Delegate<void(int)>::Keyed(&key, 2, [&](int v) { late += v; }));
    }
  }));
  e.Invoke(5);
  EXPECT_EQ(late, 0);
  e.Invoke(5);
  // The late listener misses the first invoke and gets 5 from the second, while "first" is logged
  // both times.
  EXPECT_EQ(late, 5);
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(UIEventTest, BadStoredCallsAreSkippedWithAWarning) {
  auto* obj = SceneObject::Create("R");
  auto* receiver = obj->AddComponent<Receiver>();
  auto* gone = SceneObject::Create("Gone")->AddComponent<Receiver>();
  UIEvent<int, std::string> e;
  e.AddPersistentCall(receiver, "Unregistered");  // not in the registry
  e.AddPersistentCall(receiver, "Ping");          // wrong parameters for this event
  e.AddPersistentCall(gone, "Take");
  e.AddPersistentCall(receiver, "Take");
  // The target dies after its call was stored but before Invoke, so the event meets a dead target
  // while dispatching.
  engine::DestroyImmediate(gone->GetSceneObject());
  e.Invoke(2, "b");
  // The valid call was stored last, so its line also shows that the three skipped calls do not
  // stop the ones after them.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Take 2b"}));
  ExpectLog(engine::LogType::Warning, "no method \"Unregistered\"");
  ExpectLog(engine::LogType::Warning, "no method \"Ping\"");
  ExpectLog(engine::LogType::Warning, "target of the stored call \"Take\" is missing");
}

TEST_F(UIEventTest, FourArgumentsAndDeadListeners) {
  UIEvent<int, int, int, int> e;
  int sum = 0;
  auto* obj = SceneObject::Create("R");
  auto* receiver = obj->AddComponent<Receiver>();
  e.AddListener(engine::Delegate<void(int, int, int, int)>::Owned(receiver, 1, [&](int a, int b, int c, int d) {
    sum += a + b + c + d;
  }));
  e.Invoke(1, 2, 3, 4);
  engine::DestroyImmediate(obj);
  // The listener is owned by the destroyed receiver and must not run again: the sum stays 1 + 2 +
  // 3 + 4 = 10 instead of reaching 20.
  e.Invoke(1, 2, 3, 4);
  EXPECT_EQ(sum, 10);
}

}  // namespace
