// UIScene: the transitions, their queue, the initialisation and the saved stacks.
#include "logging/ulog/ulog_system.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "ui/scenes/script_hook.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/page_stack.h"
#include "ui/scenes/transition_queue.h"
#include "ui/scenes/ui_display_options.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scene_types.h"

using Tarn::Task::Promise;
using engine::Value;

namespace {

// The logger is looked up once, on the first call; later calls reuse the stored pointer.
ULogSystem::Logger& Logger() {
  static ULogSystem::Logger* logger = &ULogSystem::GetLogger("UIScene");
  return *logger;
}
// Promise results travel as Value, so a page is wrapped as an object reference and a null page
// becomes the empty Value. PageOf does the reverse.
Value PageValue(UIPage* p) { return p ? Value(engine::Ref<engine::Object>(p)) : Value(); }
// Gives null when the value holds no object reference, when the referenced object is gone or when
// it is not a UIPage. Callers see these cases alike, as no page.
UIPage* PageOf(const Value& v) {
  const auto* ref = v.TryGet<engine::Ref<engine::Object>>();
  return ref ? dynamic_cast<UIPage*>(ref->Get()) : nullptr;
}
[[noreturn]] void ThrowDestroyed() { throw engine::Exception(TransitionQueue::SceneDestroyedMessage); }
// Continuations capture a Ref instead of this, because the scene can be destroyed while a load or
// warm-up is pending. Throwing here rejects the promise of the step, so the rest of its chain does
// not touch a dead scene.
UIScene* Alive(const engine::Ref<UIScene>& self) {
  UIScene* s = self.Get();
  if (!s) ThrowDestroyed();
  return s;
}
// A page that arrived for a scene that is gone. Other scenes waiting for the same load
// attach it in the same drain, after this; a page no scene has taken by then is destroyed
// instead of staying at the root of the engine scene, cached but in no scene.
void ReleaseUnclaimed(UIPage* page) {
  if (!page) return;
  Promise::Resolve(Value())->Then([ref = engine::Ref<UIPage>(page)](Value) -> Value {
    // The page is looked up again through the Ref since it may have been destroyed in the
    // meantime. One already marked for destruction, or attached to a scene by now, is left alone.
    UIPage* p = ref.Get();
    if (p && !p->aboutToDestroy() && !p->scene()) p->Destroy();
    return Value();
  });
}
// The scene a loaded page is for; when it is gone the page is released and the step fails.
UIScene* AliveFor(const engine::Ref<UIScene>& self, UIPage* page) {
  // Used where a step has a freshly loaded page in hand. Plain Alive would throw as well, but
  // would leave that page without an owner.
  UIScene* s = self.Get();
  if (!s) {
    ReleaseUnclaimed(page);
    ThrowDestroyed();
  }
  return s;
}
UIDisplayOptionsPtr ShowOptions(bool withoutFocus) {
  auto o = std::make_shared<UIDisplayOptions>();
  o->withoutFocus = withoutFocus;
  return o;
}

}  // namespace

// Created on first use. inPageTransaction and transactionCountInQueue test the pointer instead of
// calling this, so asking for the state does not create a queue.
TransitionQueue& UIScene::queue() {
  if (!_queue) _queue = std::make_unique<TransitionQueue>();
  return *_queue;
}

// The queue is cleared first, then an initialisation that has started but not ended is closed as
// failed, so that those waiting in WaitInitializeEnd are rejected instead of left pending. If the
// handlers attached in InitializeIfNot report an end afterwards, EndInitialize ignores it.
void UIScene::ClearTransitions() {
  if (_queue) _queue->Clear();
  if (!_isInitializeCompleted && !_isInitializeFailed && _isInitializeCalled)
    EndInitialize(false, Value::FromError(std::make_exception_ptr(engine::Exception(TransitionQueue::SceneDestroyedMessage))));
}

bool UIScene::inPageTransaction() const { return _queue && _queue->busy(); }
int UIScene::transactionCountInQueue() const { return _queue ? _queue->count() : 0; }

// Common entry for the public transition calls. The work is a function, so it reads the page stack
// when the queue runs it and not when the request is made.
Promise::Ptr UIScene::Request(std::function<Promise::Ptr()> work) {
  // Static because the queue is given its address, which has to stay valid after this call
  // returns. With _disableTouchInTrans off the queue gets null and no input mask is applied for
  // the request.
  static const TransitionQueue::InputMask mask{&EventSystemManager::PushMask, &EventSystemManager::PopMask};
  return queue().Request(std::move(work), _disableTouchInTrans ? &mask : nullptr, [this] { InitializeIfNot(); });
}

// Calls the hook of this scene first and the static one shared by the scenes second, both with the
// same event object. Page IDs arrive as Value so that an absent page can be null, which differs
// from an empty string.
void UIScene::Fire(const Value& from, const Value& to, std::shared_ptr<PageTransitiveOptions> options, bool back,
                   bool after) {
  auto args = std::make_shared<PageTransitionEventArgs>();
  args->sceneName = Name();
  args->fromPage = from;
  args->toPage = to;
  args->transitiveOptions = std::move(options);
  args->transactionType = back ? PageTransactionType::Back : PageTransactionType::To;
  args->moment = after ? PageTransactionMoment::After : PageTransactionMoment::Before;
  std::shared_ptr<const PageTransitionEventArgs> e = args;
  ui_scenes_detail::CallHook(onPageTransition, e);
  ui_scenes_detail::CallHook(onScenePageTransition, e);
}

// Null has two meanings here: an empty stack, which is silent, and a top entry whose page is not
// in the scene, which is logged as an error.
UIPage* UIScene::currentPage() {
  if (!_pageStack) return nullptr;
  UIPage* p = GetPage(_pageStack->pageID);
  if (!p) Logger().ErrorFormat("Can not find child transform in scene {0} named {1}", Name(), _pageStack->pageID);
  return p;
}

// A page already in this scene returns early, so its place among its siblings is not disturbed by
// a repeated attach.
void UIScene::AttachToCurrentScene(UIPage* page) {
  if (!page || page->scene() == this) return;
  Logger().LogFormat("Attach ui {0} to scene {1}", page->Name(), Name());
  page->GetTransform()->SetParent(pagesNode()->GetTransform(), false);
}

UIPage* UIScene::EnsurePage(const std::string& pageID) {
  UIPage* page = UIPageManager::Load(pageID);
  if (page) AttachToCurrentScene(page);
  return page;
}

// A load without a page resolves to the empty Value instead of failing; ShowOne and
// RestoreToStateAsync depend on that to skip the page. The scene has to be alive only if there is
// a page to attach.
Promise::Ptr UIScene::EnsurePageAsync(const std::string& pageID) {
  engine::Ref<UIScene> self(this);
  return UIPageManager::LoadAsync(pageID)->Then([self](Value v) -> Value {
    UIPage* page = PageOf(v);
    if (page) AliveFor(self, page)->AttachToCurrentScene(page);
    return PageValue(page);
  });
}

int UIScene::CalculateSiblingIndexWithPageID(const std::string& pageID) {
  UIPage* p = GetPage(pageID);
  return p ? p->GetTransform()->GetSiblingIndex() : -1;
}

// Goes from stack position to page ID to sibling index. The result is -1 if the stack has no such
// entry or its page is not in the scene.
int UIScene::CalculateSiblingIndexWithStackIndex(int stackIndex) {
  auto id = PageStack::FindPageIDByStackIndex(_pageStack, stackIndex);
  return id ? CalculateSiblingIndexWithPageID(*id) : -1;
}

// An index without an entry gives an empty string, not null.
std::string UIScene::FindPageIDByStackIndex(int stackIndex) const {
  return PageStack::FindPageIDByStackIndex(_pageStack, stackIndex).value_or(std::string());
}

UIPage* UIScene::FindVisiblePageCeilToStackIndex(int stackIndex) {
  auto id = PageStack::FindVisiblePageCeilToStackIndex(_pageStack, stackIndex,
                                                       [this](const std::string& p) { return IsPageVisible(p); });
  return id ? GetPage(*id) : nullptr;
}

// ---- to a page ----

Promise::Ptr UIScene::ToPagePromise(std::shared_ptr<PageTransitiveOptions> options) {
  // A null request throws to the caller at once, before anything is queued; later failures arrive
  // through the returned promise.
  if (!options) throw engine::ArgumentNullError("options");
  Logger().LogFormat("ToPagePromise => {0} ", options->toPageID);
  engine::Ref<UIScene> self(this);
  return Request([self, options] { return Alive(self)->ToPageWork(options); });
}

// Runs the before event, the load, the attachment and the warm-up, then hands over to ShowLoaded.
// The stack is changed only there, so a failed load or warm-up leaves it as it was. InitializeWork
// calls this directly because it is already running as a queue entry.
Promise::Ptr UIScene::ToPageWork(const std::shared_ptr<PageTransitiveOptions>& options) {
  const bool hasFrom = static_cast<bool>(_pageStack);
  // Copied now, because the after event must still name the page that was on top before the push.
  const std::string from = hasFrom ? _pageStack->pageID : std::string();
  const std::string& to = options->toPageID;
  // Asking for the page already on top changes nothing and fires no event; the promise still
  // resolves with that page.
  if (hasFrom && from == to) {
    Logger().WarnFormat("To same page {0},ignore.", to);
    return Promise::Resolve(PageValue(GetPage(to)));
  }
  Logger().LogFormat("Invoke ToPage : {0} ==> {1}", from, to);
  Fire(hasFrom ? Value(from) : Value(), Value(to), options, false, false);
  engine::Ref<UIScene> self(this);
  return UIPageManager::LoadAsync(to)->Then([self, options, from, hasFrom](Value v) -> Value {
    UIPage* page = PageOf(v);
    if (!page) throw engine::Exception("page loaded is null");
    AliveFor(self, page)->AttachToCurrentScene(page);
    // The inner promise is returned as the value of this step, so the transition ends after
    // warming and showing, not after loading.
    return Value(page->WarmAsync()->Then([self, options, from, hasFrom](Value) -> Value {
      return Alive(self)->ShowLoaded(options, from, hasFrom);
    }));
  });
}

Value UIScene::ShowLoaded(const std::shared_ptr<PageTransitiveOptions>& options, const std::string& from, bool hasFrom) {
  const std::string& to = options->toPageID;
  // Looked up again instead of captured, since the page may have been destroyed or moved away
  // while it warmed. The check stands before the push, so the stack does not gain an entry without
  // a page.
  UIPage* page = GetPage(to);
  if (!page) throw engine::Exception("Can not find child transform in scene " + Name() + " named " + to);
  PageStackUpdateResult r = PageStack::Push(_pageStack, to, options->transitiveMode,
                                            static_cast<int32_t>(page->pageType()), options->stackIndex,
                                            &UIPageManager::IsPushable);
  // One options object serves the hidden pages and the shown page, which is how userData reaches
  // both.
  auto display = std::make_shared<UIDisplayOptions>();
  display->userData = options->userData;
  display->withoutFocus = r.showWithoutFocus;
  for (const std::string& id : r.shouldHidePages)
    if (UIPage* p = GetPage(id)) p->Hide(display);
  // Runs after the hides, so a page that has already given up its focus does not lose it twice.
  if (r.hasLostFocusPage)
    if (UIPage* p = GetPage(r.shouldLostFocusPageID); p && p->isFocused()) p->LostFocus(nullptr);
  // Placed beneath a ceiling only when the page went in below the top: a page that became
  // the top is drawn last, however far down the requested index pointed.
  if (!r.newPageOnTop && r.showAtStackIndex != -1 && r.showAtStackIndex != 0) {
    if (UIPage* ceil = FindVisiblePageCeilToStackIndex(r.showAtStackIndex)) {
      int ceilIndex = ceil->GetTransform()->GetSiblingIndex();
      // Moving a page up first takes it out of its old slot, which shifts the ceiling down by one.
      // With the page at 2 and the ceiling at 5, the ceiling drops to 4 and the page goes in at 4,
      // just beneath it. With the page at 7, it goes in at 5 and pushes the ceiling to 6.
      display->siblingIndex = page->GetTransform()->GetSiblingIndex() < ceilIndex ? ceilIndex - 1 : ceilIndex;
    } else {
      // Not fatal: the page is still shown below, with the sibling index left at its default.
      engine::Debug::LogErrorFormat("Can not find visible page at stackIndex :{0}", r.showAtStackIndex);
    }
  }
  page->Show(display);
  Fire(hasFrom ? Value(from) : Value(), Value(to), options, false, true);
  return PageValue(page);
}

// ---- back steps and removal ----

Promise::Ptr UIScene::BackPromise() {
  Logger().Log("BackPromise");
  engine::Ref<UIScene> self(this);
  return Request([self] { return Alive(self)->BackWork(); });
}

// Loads, attaches, warms and shows one page of a back step. A page that cannot be loaded, or is
// destroyed while warming, is skipped and the promise still resolves, so the remaining pages are
// shown.
Promise::Ptr UIScene::ShowOne(const std::string& pageID, bool withoutFocus) {
  engine::Ref<UIScene> self(this);
  return EnsurePageAsync(pageID)->Then([withoutFocus](Value v) -> Value {
    UIPage* page = PageOf(v);
    if (!page) return Value();
    return Value(page->WarmAsync()->Then([ref = engine::Ref<UIPage>(page), withoutFocus](Value) -> Value {
      if (UIPage* p = ref.Get()) p->Show(ShowOptions(withoutFocus));
      return Value();
    }));
  });
}

Promise::Ptr UIScene::BackWork() {
  Logger().Log("InternalBackPromise");
  PageStackBackResult r;
  // With nothing to go back to, the promise resolves to null and no event is fired.
  if (!PageStack::Back(_pageStack, r)) {
    Logger().Log("Do not have pre page.");
    return Promise::Resolve(Value());
  }
  Fire(Value(r.fromPageID), Value(r.toPageID), nullptr, true, false);
  // The page being left is hidden before the pages beneath it are loaded, since those loads may
  // take a while.
  if (UIPage* p = GetPage(r.fromPageID)) p->Hide();
  engine::Ref<UIScene> self(this);
  Promise::Ptr chain = Promise::Resolve(Value());
  // Lowest first, the new top last (the only one that may take the focus).
  for (size_t i = r.showPages.size(); i-- > 0;) {
    // With three pages i runs 2, 1, 0, and an empty list skips the loop. Index 0 is the new top,
    // the one shown with withoutFocus false.
    std::string id = r.showPages[i];
    bool withoutFocus = i != 0;
    // Linking the steps with Then makes a page wait for the one below it to be shown, so the order
    // holds even if loads finish at different speeds.
    chain = chain->Then([self, id, withoutFocus](Value) -> Value { return Value(Alive(self)->ShowOne(id, withoutFocus)); });
  }
  return chain->Then([self, r](Value) -> Value {
    UIScene* s = Alive(self);
    Logger().LogFormat("Invoke Back: {0} ==> {1}", r.fromPageID, r.toPageID);
    s->Fire(Value(r.fromPageID), Value(r.toPageID), nullptr, true, true);
    return PageValue(s->GetPage(r.toPageID));
  });
}

Promise::Ptr UIScene::BackUntilPromise(const std::string& pageName) {
  Logger().LogFormat("BackUntilPromise : {0}", pageName);
  engine::Ref<UIScene> self(this);
  return Request([self, pageName] { return Alive(self)->BackUntilWork(pageName); });
}

// Repeats BackWork within a single queue entry until the named page is on top, and each step fires
// its own events. With A, B, C stacked and C on top, going back to A steps from C to B and from B
// to A, then resolves with A. A name that is not found ends with null once no earlier page
// remains, after those steps have been taken.
Promise::Ptr UIScene::BackUntilWork(const std::string& pageName) {
  if (_pageStack && _pageStack->pageID == pageName) return Promise::Resolve(PageValue(GetPage(pageName)));
  if (!hasPrePage()) return Promise::Resolve(Value());
  engine::Ref<UIScene> self(this);
  return BackWork()->Then([self, pageName](Value) -> Value { return Value(Alive(self)->BackUntilWork(pageName)); });
}

Promise::Ptr UIScene::RemovePagePromise(const std::string& pageID) {
  Logger().LogFormat("Remove Page {0}", pageID);
  engine::Ref<UIScene> self(this);
  return Request([self, pageID] { return Alive(self)->RemoveWork(pageID); });
}

Promise::Ptr UIScene::RemoveWork(const std::string& pageID) {
  Logger().LogFormat("Internal Remove Page {0},current pageID = {1}", pageID, currentPageID());
  // Removing the top page is a back step, with its events and the pages beneath shown again. Below
  // the top, the entry is dropped and its page hidden without a transition event. An ID not in the
  // stack resolves to null, while an empty stack rejects.
  if (_pageStack && _pageStack->pageID == pageID) return BackWork();
  if (!_pageStack) return Promise::Reject(Value::FromError(std::make_exception_ptr(engine::Exception("PageStack is null"))));
  UIPage* page = PageStack::RemoveBelowTop(_pageStack, pageID) ? GetPage(pageID) : nullptr;
  if (page) page->Hide();
  return Promise::Resolve(PageValue(page));
}

// ---- initialisation and saved stacks ----

void UIScene::Start() { InitializeIfNot(); }

void UIScene::InitializeIfNot() {
  if (_isInitializeCalled) return;
  // Set before any work, so a nested call, such as one from the callback given to the queue in
  // Request, returns at once.
  _isInitializeCalled = true;
  try {
    // Pages placed under the pages node in advance are entered in the page cache before the first
    // transition can ask for them.
    engine::Transform* t = pagesNode()->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
      if (auto* page = t->GetChild(i)->GetSceneObject()->GetComponent<UIPage>()) UIPageManager::AddToCache(page);
  } catch (...) {
    // The failure is recorded for waiters first and then thrown on to whoever triggered the
    // initialisation.
    EndInitialize(false, Value::FromError(std::current_exception()));
    throw;
  }
  engine::Ref<UIScene> self(this);
  queue().Enqueue([self] { return Alive(self)->InitializeWork(); })
      ->Then(
          [self](Value) -> Value {
            // Tests the Ref instead of calling Alive: if the scene is gone there is no state left
            // to update.
            if (UIScene* s = self.Get()) s->EndInitialize(true, Value());
            return Value();
          },
          [self](Value e) -> Value {
            if (UIScene* s = self.Get()) s->EndInitialize(false, e);
            return Value();
          });
}

// Warms the assemblies under the pages node one after another, then restores a saved stack. If
// there was none, it opens defaultUIPage as an ordinary transition with events.
Promise::Ptr UIScene::InitializeWork() {
  engine::Ref<UIScene> self(this);
  Promise::Ptr chain = Promise::Resolve(Value());
  engine::Transform* t = pagesNode()->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    auto* a = t->GetChild(i)->GetSceneObject()->GetComponent<UIAssembly>();
    if (!a) continue;
    engine::Ref<UIAssembly> ref(a);
    chain = chain->Then([ref](Value) -> Value { return ref ? Value(ref->WarmAsync()) : Value(); });
  }
  return chain->Then([self](Value) -> Value { return Value(Alive(self)->RecoverPageStack()); })
      ->Then([self](Value restored) -> Value {
        // True means a saved stack was restored. Null is tested first so that As is applied only
        // to a real value.
        if (restored.IsNull() == false && restored.As<bool>()) return Value();
        auto options = std::make_shared<PageTransitiveOptions>();
        options->toPageID = Alive(self)->defaultUIPage;
        return Value(Alive(self)->ToPageWork(options));
      });
}

void UIScene::EndInitialize(bool ok, const Value& error) {
  // The first outcome stands; success and failure exclude each other.
  if (_isInitializeCompleted || _isInitializeFailed) return;
  // The lists are moved out and the state flag is set before anything is called, so a callback
  // that calls back into the scene sees the final state and cannot change the list being walked.
  auto waiters = std::move(_initializeWaiters);
  _initializeWaiters.clear();
  if (ok) {
    _isInitializeCompleted = true;
    auto callbacks = std::move(_initlizedCompleteCallbacks);
    for (auto& c : callbacks)
      if (c) c();
    for (auto& w : waiters) w.Resolve(Value());
  } else {
    _isInitializeFailed = true;
    // Kept so that WaitInitializeEnd can reject later callers with the same error. The completion
    // callbacks are not run on failure.
    _initializeError = error;
    for (auto& w : waiters) w.Reject(error);
  }
}

// Starts the initialisation if needed, then checks the outcome, because it may already be settled.
// Otherwise the resolver is stored until EndInitialize.
Promise::Ptr UIScene::WaitInitializeEnd() {
  InitializeIfNot();
  if (_isInitializeCompleted) return Promise::Resolve(Value());
  if (_isInitializeFailed) return Promise::Reject(_initializeError);
  return Promise::Create([this](Promise::PromiseResolver r) { _initializeWaiters.push_back(std::move(r)); });
}

Promise::Ptr UIScene::RecoverPageStack() {
  Logger().LogFormat("RecoverPageStack,sceneName = {0}", Name());
  PageNodePtr state = RemoveStateSave(Name());
  // False tells InitializeWork to open the default page instead.
  if (!state) return Promise::Resolve(Value(false));
  return RestoreToStateAsync(state)->Then([](Value) { return Value(true); });
}

Promise::Ptr UIScene::RestoreToStateAsync(PageNodePtr state) {
  // A chain whose links loop is refused before it becomes the stack.
  try {
    PageStack::CheckChain(state);
  } catch (...) {
    return Promise::Reject(Value::FromError(std::current_exception()));
  }
  // The stack is in place before the pages load, so the hooks and pages see the restored state
  // during recovery.
  _pageStack = state;
  if (state) ui_scenes_detail::CallHook(onBeforeScenePagesRecover, state->pageID);
  engine::Ref<UIScene> self(this);
  Promise::Ptr chain = Promise::Resolve(Value());
  // Lower pages come first and the top node last. Invisible entries stay in the stack but are not
  // loaded here.
  for (const PageNodePtr& n : PageStack::TopGroupBottomUp(state)) {
    if (!n->visible) continue;
    std::string id = n->pageID;
    // Compares nodes, not IDs, so just the top entry may take the focus.
    bool withoutFocus = n != state;
    chain = chain->Then([self, id, withoutFocus](Value) -> Value {
      return Value(Alive(self)->EnsurePageAsync(id)->Then([withoutFocus](Value v) -> Value {
        if (UIPage* p = PageOf(v)) p->Show(ShowOptions(withoutFocus));
        return Value();
      }));
    });
  }
  return chain->Then([self](Value) -> Value {
    UIScene* s = Alive(self);
    ui_scenes_detail::CallHook(onScenePagesRecover, s);
    return Value(true);
  });
}

Promise::Ptr UIScene::RecoverPages() {
  // Pages of an inactive scene are not restored; the stack is left alone and the promise rejects.
  // Otherwise the current stack is shown again through the same path as a saved one.
  if (!GetSceneObject()->ActiveInHierarchy()) {
    engine::Debug::LogWarning("UIScene is not active");
    return Promise::Reject(Value::FromError(std::make_exception_ptr(engine::Exception("UIScene is not active"))));
  }
  return RestoreToStateAsync(_pageStack);
}

// States are keyed by scene name, so a later scene of the same name picks this one up in
// RecoverPageStack.
void UIScene::SaveSceneState() { ReplaceStateSave(Name(), _pageStack); }
void UIScene::ReplaceStateSave(const std::string& sceneName, PageNodePtr state) {
  UISceneStateCache::ReplaceStateSave(sceneName, std::move(state));
}
bool UIScene::HasStateSave(const std::string& sceneName) { return UISceneStateCache::HasStateSave(sceneName); }
UIScene::PageNodePtr UIScene::GetStateSave(const std::string& sceneName) {
  return UISceneStateCache::GetStateSave(sceneName);
}
UIScene::PageNodePtr UIScene::RemoveStateSave(const std::string& sceneName) {
  return UISceneStateCache::RemoveStateSave(sceneName);
}
void UIScene::ClearStateSave() { UISceneStateCache::ClearStateSave(); }
