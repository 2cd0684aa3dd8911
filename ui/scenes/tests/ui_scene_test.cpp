/*
 * Runs whole UIScene transitions over a small shipped page bundle and checks the page stack,
 * sibling order, focus, events and input-mask count they leave behind. A test makes a scene under
 * a shared canvas, asks for pages with ToPagePromise or BackPromise, and ticks until the returned
 * promise settles. Requests join the scene's queue behind its initialisation, which opens the
 * default page. Stack and Siblings turn the result into short strings to compare. The mask count
 * is global rather than per scene, so tests that end by expecting 0 also catch a count leaked by
 * another scene.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/ui/canvas.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/page_stack.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/tests/page_bundle_fixture.h"
#include "ui/scenes/transition_queue.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scene_types.h"

namespace ui_scenes_test {
namespace {

using Strings = std::vector<std::string>;
using Mode = PageTransitiveMode;

class UISceneTest : public PageBundleTest {
 protected:
  void SetUp() override {
    PageBundleTest::SetUp();
    // Ship is virtual so that a derived fixture can supply its own bundle. The pages are
    // registered before a scene exists, because a scene looks up its default page as soon as its
    // queue runs.
    Ship();
    // CreateUI also accepts a SceneObject as parent, so a bare nullptr would be ambiguous; the
    // cast picks the Transform overload and makes the canvas a root object.
    canvas_ = engine::SceneObject::CreateUI("Canvas", static_cast<engine::Transform*>(nullptr));
    canvas_->AddComponent<engine::Canvas>();
  }
  virtual void Ship() { ShipAndRegisterPages(); }
  // Without a parent the scene goes under the shared canvas. The default page and the event hook
  // are set after AddComponent but before any tick or transition, so the initialisation already
  // sees both.
  UIScene* MakeScene(const std::string& name, const std::string& defaultPage, bool save = false,
                     engine::SceneObject* parent = nullptr) {
    auto* o = engine::SceneObject::CreateUI(name, (parent ? parent : canvas_)->GetTransform());
    auto* s = o->AddComponent<UIScene>();
    s->defaultUIPage = defaultPage;
    s->saveStateWhenDestroy = save;
    s->onPageTransition = [this](const std::shared_ptr<const PageTransitionEventArgs>& e) {
      // Gives lines such as "To/Before home>shop". The first page of a scene has no page to come
      // from, so its line reads "To/Before >home".
      events.push_back(std::string(e->transactionType == PageTransactionType::To ? "To/" : "Back/") +
                       (e->moment == PageTransactionMoment::Before ? "Before " : "After ") + e->fromPage.ToString() +
                       ">" + e->toPage.ToString());
    };
    return s;
  }
  // Stack index -1 means the top, -2 the entry below it, and so on down; the default therefore
  // asks for a place on top.
  static std::shared_ptr<PageTransitiveOptions> To(const std::string& page, Mode mode = Mode::Auto, int index = -1) {
    auto o = std::make_shared<PageTransitiveOptions>();
    o->toPageID = page;
    o->transitiveMode = mode;
    o->stackIndex = index;
    return o;
  }
  // Lists the stack from the top down. A star marks a hidden entry, a comma leads to the next
  // entry of the same group and a bar to the group beneath. So "shop,home|home" is shop over home
  // in one group, standing on a group that holds another home.
  static std::string Stack(UIScene* s) {
    std::string t;
    for (const UIScene::PageNode* n = s->stackNode().get(); n; n = n->Next())
      t += n->pageID + (n->visible ? "" : "*") + (n->pre ? "," : n->child ? "|" : "");
    return t;
  }
  // The names of the children of the scene's pages node, in sibling order.
  static std::string Siblings(UIScene* s) {
    std::string t;
    engine::Transform* node = s->pagesNode()->GetTransform();
    for (int i = 0; i < node->ChildCount(); ++i) t += (i ? "," : "") + node->GetChild(i)->Name();
    return t;
  }
  engine::SceneObject* canvas_ = nullptr;
  Strings events;
};

// Three pages from the bundle: home, shop and mail.
class UIScenePlacementTest : public UISceneTest {
 protected:
  void Ship() override {
    ShipPages({{"Home.json", Template("Home")},
               {"Home.json.guid", "g-home"},
               {"Shop.json", Template("Shop")},
               {"Shop.json.guid", "g-shop"},
               {"Mail.json", Template("Mail")},
               {"Mail.json.guid", "g-mail"},
               {"register.json", Register({"g-home", "g-shop", "g-mail"})}});
    LoadAsset("ui/register.json");
    UIPageManager::RegisterLoader(std::make_shared<RegisterPagesLoader>());
  }
};

TEST_F(UISceneTest, DefaultPageThenSingleAndBackWithTheFourEvents) {
  UIScene* scene = MakeScene("Main", "home");
  auto init = scene->WaitInitializeEnd();
  ASSERT_TRUE(Settle(init));
  EXPECT_EQ(init->state(), Promise::State::Resolved);
  EXPECT_TRUE(scene->IsInitlized());
  EXPECT_EQ(events, (Strings{"To/Before >home", "To/After >home"}));
  EXPECT_EQ(scene->WaitInitializeEnd()->state(), Promise::State::Resolved);  // at once now
  events.clear();

  auto to = scene->ToPagePromise(To("shop", Mode::Single));
  // The count is taken inside the call, before the page has loaded, so input is already blocked
  // while the transition waits in the queue.
  EXPECT_EQ(EventSystemManager::maskCount(), 1);
  ASSERT_TRUE(Settle(to));
  UIPage* shop = PageOf(to);
  ASSERT_NE(shop, nullptr);
  // Single hides home but keeps its entry in the stack, which is what lets the back step below
  // show the same page object again.
  EXPECT_EQ(Stack(scene), "shop,home*");
  UIPage* home = scene->GetPage("home");
  EXPECT_FALSE(home->visible());
  EXPECT_TRUE(shop->visible());
  EXPECT_TRUE(shop->isFocused());
  EXPECT_EQ(shop->scene(), scene);

  auto back = scene->BackPromise();
  ASSERT_TRUE(Settle(back));
  EXPECT_EQ(PageOf(back), home);
  EXPECT_EQ(Stack(scene), "home");
  EXPECT_TRUE(home->visible());
  EXPECT_TRUE(home->isFocused());
  // The page taken off the stack is hidden, not destroyed, so the pointer is still good here.
  EXPECT_FALSE(shop->visible());
  EXPECT_EQ(events, (Strings{"To/Before home>shop", "To/After home>shop", "Back/Before shop>home",
                             "Back/After shop>home"}));
  EXPECT_EQ(EventSystemManager::maskCount(), 0);

  // To the current top page: nothing happens, the count comes back.
  events.clear();
  auto same = scene->ToPagePromise(To("home"));
  ASSERT_TRUE(Settle(same));
  EXPECT_EQ(PageOf(same), home);
  EXPECT_TRUE(events.empty());
  ExpectLog(engine::LogType::Warning, "To same page home,ignore.");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

TEST_F(UISceneTest, StackCasesThroughTransitions) {
  LoadAsset("ui/configs.json");  // shop is not pushable
  UIScene* scene = MakeScene("Main", "shop");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  struct Step {
    std::shared_ptr<PageTransitiveOptions> request;  // null: a back step
    std::string stack;
  };
  // The steps share one scene, so each starts from the stack the previous one left. In the sixth,
  // index -2 puts home second from the top, inside shop's group: "shop|home" becomes
  // "shop,home|home". The back step after it removes only shop, and the next one removes the rest
  // of that group.
  const std::vector<Step> steps = {
      {To("home", Mode::Single), "home"},             // a non-pushable only page drops out
      {To("plain", Mode::Group), "home"},              // no UIPage: the load fails, the stack stays
      {To("shop", Mode::Additive, -1), "shop,home"},  // over home, which loses the focus
      {nullptr, "home"},
      {To("shop", Mode::Group), "shop|home"},
      {To("home", Mode::Additive, -2), "shop,home|home"},  // into a group holding only its top page
      {nullptr, "home|home"},
      {nullptr, "home"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    auto p = steps[i].request ? scene->ToPagePromise(steps[i].request) : scene->BackPromise();
    // The second step is meant to be rejected. Catch consumes the error, and Settle returns true
    // for either outcome, so a step is judged by the stack it leaves.
    p->Catch([](engine::Value v) { return v; });
    ASSERT_TRUE(Settle(p));
    EXPECT_EQ(Stack(scene), steps[i].stack);
  }
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

TEST_F(UISceneTest, QueuedCallsRunInOrderAndAFailedLoadDoesNotBlock) {
  UIScene* scene = MakeScene("Main", "home");
  Strings done;
  auto watch = [&](const Promise::Ptr& p, const std::string& name) {
    p->Then(
        [&, name](engine::Value) {
          done.push_back(name + " " + std::to_string(EventSystemManager::maskCount()));
          return engine::Value();
        },
        [&, name](engine::Value e) {
          done.push_back(name + " failed: " + ErrorText(e));
          return engine::Value();
        });
  };
  watch(scene->ToPagePromise(To("nowhere")), "nowhere");
  watch(scene->ToPagePromise(To("shop", Mode::Additive)), "shop");
  watch(scene->ToPagePromise(To("home", Mode::Single)), "home");
  EXPECT_EQ(EventSystemManager::maskCount(), 3);
  // Three requests and the initialisation make four entries, but only the requests hold a mask
  // count, hence 3 above.
  EXPECT_EQ(scene->transactionCountInQueue(), 4);  // the initialisation runs first
  ASSERT_TRUE(TickUntil([&] { return done.size() == 3; }, 600));
  // When shop's handler runs, the counts of nowhere and shop are back and only home's is left, so
  // it records 1.
  EXPECT_EQ(done, (Strings{"nowhere failed: Can not find path by pageName = nowhere", "shop 1", "home 0"}));
  EXPECT_EQ(Stack(scene), "home,shop*,home");
  EXPECT_FALSE(scene->inPageTransaction());
  // The page home stands in the stack twice, at -1 and at -3, and the search by id gives the entry
  // nearest the top.
  EXPECT_EQ(scene->StackIndexOfPageID("home"), -1);
  EXPECT_EQ(scene->FindPageIDByStackIndex(1), "home");
  EXPECT_EQ(scene->FindPageIDByStackIndex(-2), "shop");
  // From the bottom entry the search goes upwards: shop at -2 is hidden and is skipped, so the
  // ceiling is home at -1.
  EXPECT_EQ(scene->FindVisiblePageCeilToStackIndex(-3), scene->GetPage("home"));  // shop is hidden
  EXPECT_EQ(scene->CalculateSiblingIndexWithStackIndex(9), -1);
}

TEST_F(UISceneTest, DestroyedSceneRejectsQueuedTransitionsAndReturnsTheirCounts) {
  UIScene* scene = MakeScene("Main", "home");
  Strings failed;
  for (const char* page : {"shop", "home"})
    scene->ToPagePromise(To(page))->Catch([&](engine::Value e) {
      failed.push_back(ErrorText(e));
      return engine::Value();
    });
  EXPECT_EQ(EventSystemManager::maskCount(), 2);
  // No tick has passed since the requests, so both are still unfinished. Each caller gets its own
  // rejection, and the two counts taken above come back with them.
  engine::Destroy(scene->GetSceneObject());
  Tick(3);
  EXPECT_EQ(failed, Strings(2, TransitionQueue::SceneDestroyedMessage));
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// A page still loading when its scene is destroyed is not left at the root of
// the engine scene, cached but in no scene: it is destroyed when it arrives,
// unless another scene waiting for the same load takes it.
TEST_F(UISceneTest, APageArrivingForADestroyedSceneIsReleased) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared with a live scene" : "alone");
    UIScene* gone = MakeScene(shared ? "GoneShared" : "Gone", "home");
    UIScene* live = MakeScene(shared ? "LiveShared" : "Live", "home");
    ASSERT_TRUE(Settle(gone->WaitInitializeEnd()));
    ASSERT_TRUE(Settle(live->WaitInitializeEnd()));
    // A cached page would be handed over without a load, and nothing would be left to arrive after
    // the destruction. The lone round leaves shop uncached, so the shared round can rely on this
    // too.
    ASSERT_EQ(UIPageManager::Get("shop"), nullptr);
    auto lost = gone->ToPagePromise(To("shop", Mode::Single));
    lost->Catch([](engine::Value v) { return v; });
    auto other = shared ? live->ToPagePromise(To("shop", Mode::Single)) : nullptr;
    // Destroyed with no tick since the request, so the page can only arrive once the scene is
    // gone.
    engine::Destroy(gone->GetSceneObject());
    ASSERT_TRUE(Settle(lost));
    if (other) {
      ASSERT_TRUE(Settle(other));
    }
    Tick(2);
    EXPECT_EQ(lost->state(), Promise::State::Rejected);
    // A page that found no scene would remain as a root object under its own name, so both the
    // roots and the cache are searched.
    EXPECT_EQ(RootsNamed("shop"), 0);
    EXPECT_EQ(RootsNamed("__ToBeDestroy"), 0);
    UIPage* cached = UIPageManager::Get("shop");
    if (shared) {
      ASSERT_NE(cached, nullptr);
      EXPECT_EQ(cached->scene(), live);
      EXPECT_EQ(PageOf(other), cached);
      EXPECT_TRUE(cached->visible());
    } else {
      EXPECT_EQ(cached, nullptr);
    }
    EXPECT_EQ(EventSystemManager::maskCount(), 0);
    engine::Destroy(live->GetSceneObject());
    Tick();
  }
}

// The scene's inspector events come in with the scene data and go out again.
TEST_F(UISceneTest, SceneEventsAreKeptWithTheSceneData) {
  auto tree = engine::Json::parse(R"({"name": "Stored", "components": [{"$type": "UIScene",
      "defaultUIPage": "home", "_sceneEvent": {"_entrys": [{"_enumName": "EndToPageAsync"},
      {"_enumName": "BeginToPageAsync"}]}}]})");
  engine::SceneObject* o = engine::SceneData::Read(tree, canvas_->GetTransform());
  ASSERT_NE(o, nullptr);
  auto* scene = o->GetComponent<UIScene>();
  ASSERT_NE(scene, nullptr);
  // This local hides the fixture's list of transition events for the rest of the test.
  UIScene::SceneEvent& events = scene->sceneEvent();
  ASSERT_EQ(events.eventCount(), 2);
  // The data lists EndToPageAsync first, so BeginToPageAsync is found at position 1: entries are
  // looked up by their type, not by their place. Writing keeps that order, as the check of the
  // second stored entry shows.
  EXPECT_EQ(events.GetEntry(UIScene::EventType::BeginToPageAsync), events.entrys()[1]);
  EXPECT_EQ(events.GetEntry(UIScene::EventType::EndToPageAsync), events.entrys()[0]);
  engine::Json written = engine::SceneData::Write(*o);
  const engine::Json* stored = nullptr;
  // The loop variable must be a reference, since stored keeps the address of the element inside
  // written.
  for (const auto& c : written["components"])
    if (c.value("$type", "") == "UIScene") stored = &c;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ((*stored)["_sceneEvent"]["_entrys"][1]["_enumName"], "BeginToPageAsync");
  EXPECT_EQ((*stored)["defaultUIPage"], "home");
}

TEST_F(UISceneTest, EmptyDefaultPageFailsTheInitialisationAndTheQueueMovesOn) {
  UIScene* scene = MakeScene("Main", "");
  auto wait = scene->WaitInitializeEnd();
  wait->Catch([](engine::Value v) { return v; });
  auto to = scene->ToPagePromise(To("home"));
  // The initialisation is ahead of this request in the queue, so once the request has settled,
  // wait has settled as well.
  ASSERT_TRUE(Settle(to));
  EXPECT_EQ(wait->state(), Promise::State::Rejected);
  // The later page does not make up for the failed start: the scene shows home and still reports
  // that it is not initialised.
  EXPECT_FALSE(scene->IsInitlized());
  EXPECT_EQ(to->state(), Promise::State::Resolved);
  EXPECT_EQ(Stack(scene), "home");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  ExpectLog(engine::LogType::Error, "Can not find path by pageName = ");
}

TEST_F(UISceneTest, SavedStackIsRestoredByTheNextSceneOfTheName) {
  UIScene* scene = MakeScene("Main", "home", true);
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", Mode::Additive))));
  UIScene::PageNodePtr saved = scene->stackNode();
  engine::Destroy(scene->GetSceneObject());
  Tick();
  ASSERT_TRUE(UIScene::HasStateSave("Main"));
  // The same node pointer comes back, so the saved state is the live stack itself and not a copy.
  // The new scene adopts it in turn, as the comparison with its stackNode shows further down.
  EXPECT_EQ(UIScene::GetStateSave("Main"), saved);

  std::string before;
  UIScene* recovered = nullptr;
  // The hooks belong to the class, not to one scene, so they can be in place before the second
  // scene is created. The first receives the id of the top page of the saved stack, here shop, and
  // not the name of the scene.
  UIScene::onBeforeScenePagesRecover = [&](const std::string& id) { before = id; };
  UIScene::onScenePagesRecover = [&](UIScene* s) { recovered = s; };
  events.clear();
  UIScene* again = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(again->WaitInitializeEnd()));
  EXPECT_EQ(before, "shop");
  EXPECT_EQ(recovered, again);
  EXPECT_EQ(again->stackNode(), saved);
  // Recovery puts the stack back without a transition, so no page events are sent, and it uses up
  // the saved state: a third scene of this name would find none.
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(UIScene::HasStateSave("Main"));
  UIPage* home = again->GetPage("home");
  UIPage* shop = again->GetPage("shop");
  ASSERT_TRUE(home && shop);
  EXPECT_TRUE(home->visible());
  EXPECT_FALSE(home->isFocused());
  EXPECT_TRUE(shop->isFocused());
}

TEST_F(UISceneTest, RecoverPagesNeedsAnActiveScene) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  scene->GetSceneObject()->SetActive(false);
  auto p = scene->RecoverPages();
  p->Catch([](engine::Value v) { return v; });
  // Checked without a tick in between: the rejection is there as soon as the call returns.
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_EQ(ErrorText(p->result()), "UIScene is not active");
  ExpectLog(engine::LogType::Warning, "UIScene is not active");
}

// An Additive page at a stack index below the top is drawn directly beneath
// the visible page above it (its ceiling), whether it arrives as the last
// sibling or already stands before the ceiling; it is shown without focus
// and the top keeps its focus.
TEST_F(UIScenePlacementTest, AdditiveBelowTheTopIsPlacedBeneathItsCeiling) {
  struct Case {
    const char* what;
    int stackIndex;
    bool placedFirst;  // mail placed in the scene, hidden, before the other pages
    const char* stack;     // top first
    const char* siblings;  // drawing order, back first
  };
  const Case cases[] = {
      {"-2, loaded", -2, false, "shop,mail,home", "home,mail,shop"},
      {"-2, placed first", -2, true, "shop,mail,home", "home,mail,shop"},
      {"+1, loaded", 1, false, "shop,mail,home", "home,mail,shop"},
      {"-3, loaded: beneath the bottom page", -3, false, "shop,home,mail", "mail,home,shop"},
      {"-3, placed first", -3, true, "shop,home,mail", "mail,home,shop"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "Scene" + std::to_string(++n);
    auto* o = engine::SceneObject::CreateUI(name, canvas_->GetTransform());
    // The scene is assembled by hand because the placed page has to be a child before the UIScene
    // component is added.
    if (c.placedFirst) {
      auto* placed = engine::SceneObject::CreateUI("mail", o);
      placed->AddComponent<UIPage>();
    }
    UIScene* scene = o->AddComponent<UIScene>();
    scene->defaultUIPage = "home";
    ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
    ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", Mode::Additive))));
    ASSERT_EQ(Stack(scene), "shop,home");
    auto mail = scene->ToPagePromise(To("mail", Mode::Additive, c.stackIndex));
    ASSERT_TRUE(Settle(mail));
    ASSERT_EQ(mail->state(), Promise::State::Resolved);
    EXPECT_EQ(Stack(scene), c.stack);
    EXPECT_EQ(Siblings(scene), c.siblings);
    UIPage* m = scene->GetPage("mail");
    UIPage* top = scene->GetPage("shop");
    ASSERT_TRUE(m && top);
    EXPECT_EQ(PageOf(mail), m);
    EXPECT_TRUE(m->visible());
    EXPECT_FALSE(m->isFocused());
    EXPECT_TRUE(top->isFocused());
    EXPECT_TRUE(scene->GetPage("home")->visible());
    // The index is reported from the top whichever way it was given: a request for +1 reads back
    // as -2 in a stack of three.
    EXPECT_EQ(scene->StackIndexOfPageID("mail"), c.stackIndex == -3 ? -3 : -2);
    engine::DestroyImmediate(o);
  }
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// An Additive index that names no entry below the top (past the depth, or the
// ends of the int range, which scripts may pass) puts the page on top: it is
// drawn on top and takes the focus from the page it covers.
TEST_F(UIScenePlacementTest, AdditiveThatLandsOnTopIsDrawnOnTop) {
  int n = 0;
  // The stack holds two entries at this point. INT32_MIN has no positive counterpart in an int, so
  // negating it would overflow, and INT32_MAX overflows as soon as one is added.
  for (int index : {-10, 3, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    UIScene* scene = MakeScene("Top" + std::to_string(++n), "home");
    ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
    ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", Mode::Additive))));
    auto mail = scene->ToPagePromise(To("mail", Mode::Additive, index));
    ASSERT_TRUE(Settle(mail));
    ASSERT_EQ(mail->state(), Promise::State::Resolved);
    EXPECT_EQ(Stack(scene), "mail,shop,home");
    EXPECT_EQ(Siblings(scene), "home,shop,mail");
    EXPECT_TRUE(scene->GetPage("mail")->isFocused());
    EXPECT_FALSE(scene->GetPage("shop")->isFocused());
    EXPECT_TRUE(scene->GetPage("shop")->visible());
    engine::DestroyImmediate(scene->GetSceneObject());
  }
  // A page on top has nothing above it, so no search for a ceiling may run and report that it
  // found none.
  EXPECT_EQ(CountLogs(engine::LogType::Error, "Can not find visible page"), 0);
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// Scenes nested three deep, with a plain object between the inner and the
// middle one: parent and root scenes, and each scene keeps its own pages.
TEST_F(UIScenePlacementTest, NestedScenesKnowTheirParentAndRoot) {
  UIScene* outer = MakeScene("Outer", "home");
  UIScene* middle = MakeScene("Middle", "shop", false, outer->GetSceneObject());
  // This object carries no UIScene, so the search for inner's parent has to climb past it to reach
  // middle.
  auto* plain = engine::SceneObject::CreateUI("Plain", middle->GetSceneObject());
  UIScene* inner = MakeScene("Inner", "mail", false, plain);
  struct Case {
    UIScene* scene;
    UIScene* parent;
    UIScene* root;
  };
  // The parent is the nearest scene above and the root is the last one on the way up; a scene with
  // no parent is its own root.
  for (const Case& c : {Case{outer, nullptr, outer}, Case{middle, outer, outer}, Case{inner, middle, outer}}) {
    SCOPED_TRACE(c.scene->Name());
    EXPECT_EQ(c.scene->parentScene(), c.parent);
    EXPECT_EQ(c.scene->rootScene(), c.root);
    EXPECT_EQ(c.scene->canvas(), canvas_->GetComponent<engine::Canvas>());
  }
  for (UIScene* s : {outer, middle, inner}) ASSERT_TRUE(Settle(s->WaitInitializeEnd()));
  EXPECT_EQ(inner->currentPage()->scene(), inner);
  EXPECT_EQ(middle->currentPage()->scene(), middle);
  EXPECT_EQ(outer->currentPage()->scene(), outer);
  EXPECT_EQ(outer->GetPage("mail"), nullptr);  // below a nested scene, not a page of the outer one
  // The nested scene's object was attached before the outer scene loaded its page, so it comes
  // first and home is drawn over it.
  EXPECT_EQ(Siblings(outer), "Middle,home");
  EXPECT_EQ(Siblings(middle), "Plain,shop");

  // Moved out of the middle scene, the inner one answers for its new place.
  plain->GetTransform()->SetParent(canvas_->GetTransform());
  // All three scenes are initialised by now, so a parent remembered from the start would still be
  // middle; the answer has to follow the current hierarchy.
  EXPECT_EQ(inner->parentScene(), nullptr);
  EXPECT_EQ(inner->rootScene(), inner);
  plain->GetTransform()->SetParent(outer->GetSceneObject()->GetTransform());
  EXPECT_EQ(inner->parentScene(), outer);
  EXPECT_EQ(inner->rootScene(), outer);
}

}  // namespace
}  // namespace ui_scenes_test
