// Assemblies: event order, listeners, show/hide/focus, warm-up, destruction.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/reflection/type_builder.h"
#include "ui/scenes/tests/ui_scenes_fixture.h"

namespace {

using namespace uitest;
using engine::SceneObject;
using Tarn::Task::Promise;
using Options = UIAssembly::Options;

// A target for inspector-bound calls.
class Probe : public engine::Behaviour {
 public:
  // Reached by name through the inspector entry in the listener order test, not by a direct call.
  void Ping() { ++pings; }
  int pings = 0;
  // The name given to Method is the text a persistent call looks up, so it has to match the "Ping"
  // passed to AddPersistentCall, and the type has to be registered before that call is added.
  static const engine::TypeInfo& RegisterType() {
    return engine::TypeBuilder<Probe>("UIScenesTests.Probe").Base<engine::Behaviour>().Method("Ping", &Probe::Ping).Done();
  }
};

// Fixture with a two-level tree for the tests that need a parent and a child. The two pointers
// stay null until MakeTree runs, so tests that build their own node leave them alone.
class AssemblyTest : public UIScenesTest {
 public:
  // A hidden page with a visible child assembly, shown and hidden once so that
  // the first activation's creation steps are out of the way.
  void MakeTree() {
    page = MakeNode<Assembly>("page", nullptr, Mode::GameObjectActive, false);
    child = MakeNode<Assembly>("child", page->GetSceneObject(), Mode::GameObjectActive, true);
    page->Show();
    page->Hide();
  }
  // Identity comes from the fixture pointer and the key, not from the closure. Two listeners built
  // apart with the same key count as the same one, which lets Off remove a listener that the test
  // did not keep.
  UIAssembly::Listener Named(const std::string& text, int key) {
    return UIAssembly::Listener::Keyed(this, static_cast<uint64_t>(key), [this, text](const Options&) {
      events.push_back(text);
    });
  }
  UIAssembly* page = nullptr;
  UIAssembly* child = nullptr;
};

TEST_F(AssemblyTest, ShowAndHideFireInOrder) {
  MakeTree();
  ASSERT_EQ(child->parentUI(), page);
  RecordEvents();
  page->Show();
  // The page reports itself visible and enabled before its child does, and its OnShow and
  // OnFocused wait until the child is up. The child gets no OnShow, since it only becomes active
  // along with its parent.
  EXPECT_EQ(events, (std::vector<std::string>{"page:OnVisible", "page:OnEnable", "child:OnVisible", "child:OnEnable",
                                              "page:OnShow", "page:OnFocused"}));
  EXPECT_TRUE(page->isFocused());
  EXPECT_TRUE(page->isVisible());

  events.clear();
  page->Hide();
  // Focus goes first, then the page and the child each report invisible and disabled, and the
  // page's OnHide closes the sequence. The child gets no OnHide of its own.
  EXPECT_EQ(events, (std::vector<std::string>{"page:OnLostFocus", "page:OnInVisible", "page:OnDisable",
                                              "child:OnInVisible", "child:OnDisable", "page:OnHide"}));
  EXPECT_FALSE(page->isFocused());

  events.clear();
  page->Hide();  // hidden already: nothing
  EXPECT_TRUE(events.empty());
}

TEST_F(AssemblyTest, ShowOnAVisiblePieceOnlyTakesTheFocus) {
  MakeTree();
  auto* sibling = SceneObject::CreateUI("sibling");
  (void)sibling;
  auto options = std::make_shared<UIDisplayOptions>();
  // Leaves the page visible but unfocused, so the focus is the one thing the next Show can still
  // change.
  options->withoutFocus = true;
  page->Show(options);
  EXPECT_FALSE(page->isFocused());
  const int index = page->GetTransform()->GetSiblingIndex();
  RecordEvents();
  auto move = std::make_shared<UIDisplayOptions>();
  move->siblingIndex = 0;
  page->Show(move);
  EXPECT_EQ(page->GetTransform()->GetSiblingIndex(), index);  // no move for a visible piece
  EXPECT_EQ(events, (std::vector<std::string>{"page:OnFocused"}));
  events.clear();
  // Now the page is both visible and focused, so a third Show has nothing left to do and fires no
  // event.
  page->Show(move);
  EXPECT_TRUE(events.empty());
}

TEST_F(AssemblyTest, ShowMovesAHiddenPieceToItsSiblingSlot) {
  auto* parent = SceneObject::CreateUI("parent");
  auto* a = MakeNode<Assembly>("a", parent, Mode::GameObjectActive, false);
  SceneObject::CreateUI("b", parent);
  SceneObject::CreateUI("c", parent);
  // Negative slots count from the end: among a, b and c, -1 is the last slot, index 2, and the -2
  // used below is index 1.
  a->UpdateLayer(-1);
  EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 2);
  auto options = std::make_shared<UIDisplayOptions>();
  options->siblingIndex = -2;
  a->Show(options);
  EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 1);
  // The piece has to be hidden again before the next move, because Show leaves a visible piece in
  // its slot.
  a->Hide();
  options->siblingIndex = 0;
  a->Show(options);
  EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 0);
}

TEST_F(AssemblyTest, ListenersRunInspectorFirstThenRuntimeThenTheHook) {
  Probe::RegisterType();
  auto* holder = SceneObject::CreateUI("holder");
  // The holder is inactive while the inspector entry is added, so the assembly cannot become
  // active in the hierarchy before its event list is complete.
  holder->SetActive(false);
  auto* a = MakeNode<Assembly>("a", holder, Mode::GameObjectActive, false);
  auto* probe = SceneObject::CreateUI("probe", a->GetSceneObject())->AddComponent<Probe>();
  UIAssembly::UIEventEntry entry;
  entry._eventType = EventType::OnShow;
  entry._evt.AddPersistentCall(probe, "Ping", engine::PersistentCallMode::Void);
  a->uiEvents()->_eventList.push_back(std::move(entry));
  holder->SetActive(true);

  a->On(EventType::OnShow, UIAssembly::Listener::Keyed(this, 1, [&](const Options&) {
    // The count is read while the runtime listener runs. A value of 1 shows that the inspector
    // call has already happened; 0 would mean the runtime listener came first.
    events.push_back("runtime pings=" + std::to_string(probe->pings));
  }));
  // The hook belongs to the class, not to one assembly, and receives the other event types too, so
  // it is narrowed to OnShow here.
  UIAssembly::set_onAssemblyEvent([&](UIAssembly*, EventType t, const Options&) {
    if (t == EventType::OnShow) events.push_back("hook");
  });
  a->Show();
  EXPECT_EQ(events, (std::vector<std::string>{"runtime pings=1", "hook"}));
}

TEST_F(AssemblyTest, OnOffOnceAndEnsure) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  a->On(EventType::OnShow, Named("on", 1));
  a->On(EventType::OnShow, Named("off", 2));
  // This listener is a new object; it removes the one added above because both carry key 2.
  a->Off(EventType::OnShow, Named("off", 2));
  a->Once(EventType::OnShow, Named("once", 3));
  a->Show();
  a->Hide();
  a->Show();
  // The first Show runs "on" and "once", the second only "on". "off" was removed before either of
  // them.
  EXPECT_EQ(events, (std::vector<std::string>{"on", "once", "on"}));
  EXPECT_EQ(a->EnsureUIEvent(EventType::OnShow), a->onShow());
  EXPECT_EQ(a->onShow()->eventType(), EventType::OnShow);
  EXPECT_EQ(a->onHide()->listenerCount(), 0);
  a->Once(EventType::OnFocused, nullptr);  // a null callback only removes itself
  // Hiding takes the focus away, so the following Show fires OnFocused again and gives the once
  // entry its chance to drop out.
  a->Hide();
  a->Show();
  EXPECT_EQ(a->EnsureUIEvent(EventType::OnFocused)->listenerCount(), 0);
}

TEST_F(AssemblyTest, AThrowingOnceListenerCannotFireAgain) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  int calls = 0;
  a->Once(EventType::OnShow, UIAssembly::Listener::Keyed(this, 1, [&](const Options&) {
    ++calls;
    throw std::runtime_error("listener failed");
  }));
  // The listener's exception passes through Show to the caller instead of being swallowed.
  EXPECT_THROW(a->Show(), std::runtime_error);
  // Without this Hide the second Show would meet a visible piece and not fire OnShow, and the
  // count would prove nothing.
  a->Hide();
  a->Show();
  EXPECT_EQ(calls, 1);
}

TEST_F(AssemblyTest, TwoWarmCallsShareOnePromiseAndTheTasksRunOnce) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  int runs = 0;
  Promise::PromiseResolver resolver;
  a->AddWarmTask([&] {
    ++runs;
    // The resolver is carried out of the task so that the warm-up stays pending until the test
    // resolves it.
    return Promise::Create([&](Promise::PromiseResolver r) { resolver = r; });
  });
  auto first = a->WarmAsync();
  auto second = a->WarmAsync();
  EXPECT_EQ(first, second);
  Tick(2);
  EXPECT_EQ(runs, 1);
  // The task has started but its promise is still open, and a warm-up counts as done only when the
  // task's promise resolves.
  EXPECT_FALSE(a->isWarmed());
  resolver.Resolve(engine::Value(7));
  Tick(2);
  EXPECT_TRUE(a->isWarmed());
  EXPECT_EQ(first->state(), Promise::State::Resolved);
  auto third = a->WarmAsync();
  // Once warm, a call gets a promise of its own rather than the shared one. It resolves within a
  // tick, and the unchanged run count shows that the task is not started again.
  EXPECT_NE(third, first);
  Tick(1);
  EXPECT_EQ(third->state(), Promise::State::Resolved);
  EXPECT_EQ(runs, 1);
}

TEST_F(AssemblyTest, AFailedWarmUpIsTriedAgain) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  int runs = 0;
  a->AddWarmTask([&] {
    ++runs;
    return runs == 1 ? Promise::Reject(engine::Value("no art")) : Promise::Resolve(engine::Value());
  });
  auto failed = a->WarmAsync();
  // The handler settles the promise that Catch returns; the warm-up promise itself still ends as
  // Rejected, which is checked below.
  failed->Catch([](engine::Value) { return engine::Value(); });
  Tick(3);
  EXPECT_EQ(failed->state(), Promise::State::Rejected);
  EXPECT_FALSE(a->isWarmed());
  auto retry = a->WarmAsync();
  // A failed promise is not handed out again: the retry gets a new one and runs the task a second
  // time.
  EXPECT_NE(retry, failed);
  Tick(3);
  EXPECT_EQ(retry->state(), Promise::State::Resolved);
  EXPECT_TRUE(a->isWarmed());
  EXPECT_EQ(runs, 2);
}

TEST_F(AssemblyTest, DestroyRenamesOnceAndDestructionHidesAndDropsListeners) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, true);
  a->Show();
  RecordEvents();
  a->Destroy();
  // The second call adds nothing, as the single OnDestroy in the list below shows.
  a->Destroy();
  EXPECT_TRUE(a->aboutToDestroy());
  EXPECT_EQ(a->Name(), UIAssembly::kToBeDestroyName);
  // Taken before the tick, because the raw pointer must not be used once the object is gone, while
  // the Ref then reads as null.
  engine::Ref<UIAssembly> ref(a);
  Tick(1);
  EXPECT_TRUE(ref.IsNull());
  const std::string n = UIAssembly::kToBeDestroyName;
  // The events carry the new name because Destroy renames at once and they fire later, in the
  // tick. The order differs from Hide: OnDisable comes before the loss of focus here, and
  // OnDestroy ends the list.
  EXPECT_EQ(events, (std::vector<std::string>{n + ":OnDisable", n + ":OnLostFocus", n + ":OnInVisible", n + ":OnHide",
                                              n + ":OnDestroy"}));
}

TEST_F(AssemblyTest, SceneAndAttachedAssemblyLookups) {
  auto* root = SceneObject::CreateUI("root");
  auto* scene = root->AddComponent<UIScene>();
  auto* a = MakeNode<Assembly>("a", root, Mode::GameObjectActive, true);
  auto* leaf = SceneObject::CreateUI("leaf", a->GetSceneObject());
  EXPECT_EQ(a->scene(), scene);
  EXPECT_EQ(a->attachedUIAssembly(), a);
  auto* inner = leaf->AddComponent<Assembly>(Mode::GameObjectActive, true);
  // The search starts at the assembly's own object, so the inner one finds itself and not its
  // ancestor.
  EXPECT_EQ(inner->attachedUIAssembly(), inner);
  auto* own = root->AddComponent<Assembly>(Mode::TransformScale, true);
  EXPECT_EQ(own->scene(), nullptr);  // its own object does not count
}

}  // namespace
