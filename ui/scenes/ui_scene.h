#pragma once
// UIScene: a component on a UI root object inside a canvas; its child objects
// are pages, and it keeps a stack of page IDs in groups (a page's ID is its
// object's name).
//
// This file holds what the pages and the scene registry need of a scene: its
// registration life cycle (registered when created, in the active list while
// enabled, unregistered when destroyed), the canvas it lives in, its parent
// and root scenes, the pages node and the stack with its read-only queries.
// The transitions, the transition queue, the initialisation and the saved
// stacks build on these.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/action/enumable_tarn_events.h"
#include "core/promise/promise.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/ui/canvas.h"

class UIPage;
class PageTransitiveOptions;
class PageTransitionEventArgs;
class TransitionQueue;

class UIScene : public engine::Behaviour {
 public:
  // One page-stack entry: `pre` is the next lower entry of the same group,
  // `child` the top of the group below (a group boundary); at most one is set.
  class PageNode : public engine::HostObject {
   public:
    std::shared_ptr<PageNode> pre;
    std::shared_ptr<PageNode> child;
    std::string pageID;
    bool visible = true;

    PageNode() = default;
    explicit PageNode(std::string id, bool vis = true) : pageID(std::move(id)), visible(vis) {}
    // The next entry down the stack: `pre` when present, else `child`.
    PageNode* Next() const { return pre ? pre.get() : child.get(); }
    const engine::TypeInfo* GetTypeInfo() const override;
    std::string ToString() const override { return "UIScene.PageNode"; }
  };
  using PageNodePtr = std::shared_ptr<PageNode>;

  // The keys of the scene's inspector events.
  enum class EventType : int32_t { BeginToPageAsync = 0, EndToPageAsync = 1 };
  // Inspector-edited events keyed by EventType names; stored with the scene, never fired by it.
  class SceneEvent : public UDesign::Action::EnumableTarnEvents<EventType> {};

  // Runs queued actions one after another: an action queued while one runs
  // joins the same loop. An action that throws is logged and the loop goes on.
  class SyncExecuteQueue : public engine::HostObject {
   public:
    void Queue(std::function<void()> action);
    bool executing() const { return _executing; }
    int count() const { return static_cast<int>(_actions.size()); }
    const engine::TypeInfo* GetTypeInfo() const override;
    std::string ToString() const override { return "UIScene.SyncExecuteQueue"; }

   private:
    std::deque<std::function<void()>> _actions;
    bool _executing = false;
  };

  // A counter: Request adds one and returns the new value, Release takes one off.
  class OrderAllocator : public engine::HostObject {
   public:
    int Request() { return ++_order; }
    void Release() { --_order; }
    int order() const { return _order; }
    const engine::TypeInfo* GetTypeInfo() const override;
    std::string ToString() const override { return "UIScene.OrderAllocator"; }

   private:
    int _order = 0;
  };

  UIScene();
  ~UIScene() override;

  // Stored fields.
  std::string defaultUIPage;
  bool saveStateWhenDestroy = false;

  // ---- the stack ----
  const PageNodePtr& stackNode() const { return _pageStack; }
  // Replaces the whole stack (restoring a saved chain; tests).
  void SetPageStack(PageNodePtr top) { _pageStack = std::move(top); }
  // The top page ID, or "" for an empty stack (hasCurrentPage tells them apart).
  std::string currentPageID() const { return _pageStack ? _pageStack->pageID : std::string(); }
  // The scene's inspector events (made on first use when the scene data had none).
  SceneEvent& sceneEvent();
  bool hasCurrentPage() const { return _pageStack != nullptr; }
  bool hasPrePage() const { return _pageStack && (_pageStack->pre || _pageStack->child); }
  // -1 for the top, -2 below it ...; 0 when no entry holds the ID.
  int StackIndexOfPageID(const std::string& pageID) const;
  bool IsPageInStack(const std::string& pageID) const { return StackIndexOfPageID(pageID) != 0; }

  // ---- pages ----
  // The parent of the pages: the set node, else the scene's own object.
  engine::SceneObject* pagesNode();
  // The UIPage of the direct child of the pages node named `pageID`, or null.
  UIPage* GetPage(const std::string& pageID);
  bool IsPageVisible(const std::string& pageID);
  // Removes a page from the stack; the transition queue carries it out.
  Tarn::Task::Promise::Ptr RemovePagePromise(const std::string& pageID);

  // ---- place ----
  // The canvas on this object or the nearest above (cached while alive);
  // logs "UIScene must be under a canvas" and gives null when there is none.
  engine::Canvas* canvas();
  // The scene of the nearest ancestor object; null when none.
  UIScene* parentScene() const;
  // The scene of the outermost ancestor object that has one; this scene when none has.
  UIScene* rootScene();
  bool disableTouchInTrans() const { return _disableTouchInTrans; }

  std::string ToString() const { return "SceneName = " + Name() + "\n"; }

  // ---- engine callbacks ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static const engine::TypeInfo& RegisterType();

  // ---- transitions, initialisation and saved stacks (ui_scene_transitions.cpp) ----
  using Promise = Tarn::Task::Promise;
  using PageTransitionHook = std::function<void(const std::shared_ptr<const PageTransitionEventArgs>&)>;
  // Queued one at a time; each request holds one input-mask count until its promise settles.
  Promise::Ptr ToPagePromise(std::shared_ptr<PageTransitiveOptions> options);
  Promise::Ptr BackPromise();
  Promise::Ptr BackUntilPromise(const std::string& pageName);
  bool inPageTransaction() const;
  int transactionCountInQueue() const;
  UIPage* currentPage();
  UIPage* EnsurePage(const std::string& pageID);
  Promise::Ptr EnsurePageAsync(const std::string& pageID);
  void AttachToCurrentScene(UIPage* page);
  int CalculateSiblingIndexWithPageID(const std::string& pageID);
  int CalculateSiblingIndexWithStackIndex(int stackIndex);
  // The page ID at a stack index, or "" (empty stack, no entry); 0 on a non-empty stack throws.
  std::string FindPageIDByStackIndex(int stackIndex) const;
  // The visible page a page shown at `stackIndex` goes beneath, or null; 0 throws.
  UIPage* FindVisiblePageCeilToStackIndex(int stackIndex);
  // Starts the initialisation once: caches the placed pages and queues the warm-up, the
  // restore of a saved stack or the default page. A failure fails it like a transition.
  void InitializeIfNot();
  // Resolved with null once the initialisation has finished; rejected when it failed.
  Promise::Ptr WaitInitializeEnd();
  bool IsInitlized() const { return _isInitializeCompleted; }
  Promise::Ptr RecoverPages();
  Promise::Ptr RecoverPageStack();
  Promise::Ptr RestoreToStateAsync(PageNodePtr state);
  void SaveSceneState();
  static void ReplaceStateSave(const std::string& sceneName, PageNodePtr state);
  static bool HasStateSave(const std::string& sceneName);
  static PageNodePtr GetStateSave(const std::string& sceneName);
  static PageNodePtr RemoveStateSave(const std::string& sceneName);
  static void ClearStateSave();
  void Start() override;

  PageTransitionHook onPageTransition;
  static inline PageTransitionHook onScenePageTransition;
  static inline std::function<void(const std::string&)> onBeforeScenePagesRecover;
  static inline std::function<void(UIScene*)> onScenePagesRecover;

 protected:
  bool _disableTouchInTrans = true;
  std::shared_ptr<SceneEvent> _sceneEvent;
  engine::Ref<engine::SceneObject> _pagesNode;
  PageNodePtr _pageStack;
  engine::Ref<engine::Canvas> _canvas;

 private:
  friend struct UIScenesRegistration;
  TransitionQueue& queue();
  Promise::Ptr Request(std::function<Promise::Ptr()> work);
  Promise::Ptr ToPageWork(const std::shared_ptr<PageTransitiveOptions>& options);
  engine::Value ShowLoaded(const std::shared_ptr<PageTransitiveOptions>& options, const std::string& from, bool hasFrom);
  Promise::Ptr BackWork();
  Promise::Ptr BackUntilWork(const std::string& pageName);
  Promise::Ptr RemoveWork(const std::string& pageID);
  Promise::Ptr InitializeWork();
  Promise::Ptr ShowOne(const std::string& pageID, bool withoutFocus);
  void Fire(const engine::Value& from, const engine::Value& to, std::shared_ptr<PageTransitiveOptions> options, bool back,
            bool after);
  void EndInitialize(bool ok, const engine::Value& error);
  void ClearTransitions();

  std::unique_ptr<TransitionQueue> _queue;
  bool _isInitializeCalled = false;
  bool _isInitializeCompleted = false;
  bool _isInitializeFailed = false;
  engine::Value _initializeError;
  std::vector<std::function<void()>> _initlizedCompleteCallbacks;
  std::vector<Promise::PromiseResolver> _initializeWaiters;
};
