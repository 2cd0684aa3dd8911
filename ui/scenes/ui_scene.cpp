/*
 * Ties a scene to the object tree and to the scene manager. The engine callbacks pass its life
 * cycle on to UISceneManager, while the lookups walk transforms down to its pages and up to its
 * canvas and outer scenes.
 */
#include "ui/scenes/ui_scene.h"

#include "logging/ulog/ulog_system.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "ui/scenes/page_stack.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_scene_manager.h"
#include "ui/scenes/transition_queue.h"

using Tarn::Task::Promise;

UIScene::UIScene() = default;

UIScene::SceneEvent& UIScene::sceneEvent() {
  if (!_sceneEvent) _sceneEvent = std::make_shared<SceneEvent>();
  return *_sceneEvent;
}

void UIScene::SyncExecuteQueue::Queue(std::function<void()> action) {
  _actions.push_back(std::move(action));
  if (_executing) return;  // the running loop takes it
  // Keeps the queue alive should an action drop the last reference to it.
  std::shared_ptr<const HostObject> keep = weak_from_this().lock();
  while (!_actions.empty()) {
    // The action is moved out, but its slot stays at the front until it has run, so count()
    // includes the running one. If A queues B, count() is then 2 inside A, and B starts after A
    // returns.
    std::function<void()> run = std::move(_actions.front());
    _executing = true;
    try {
      if (run) run();
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
    _executing = false;
    _actions.pop_front();
  }
}
UIScene::~UIScene() = default;

int UIScene::StackIndexOfPageID(const std::string& pageID) const {
  return PageStack::StackIndexOfPageID(_pageStack, pageID);
}

engine::SceneObject* UIScene::pagesNode() {
  if (!_pagesNode) _pagesNode = GetSceneObject();
  return _pagesNode.Get();
}

UIPage* UIScene::GetPage(const std::string& pageID) {
  engine::Transform* t = pagesNode()->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    engine::SceneObject* child = t->GetChild(i)->GetSceneObject();
    // The first child of that name decides the answer; later children with the same name are not
    // looked at.
    if (child->Name() == pageID) return child->GetComponent<UIPage>();
  }
  return nullptr;
}

bool UIScene::IsPageVisible(const std::string& pageID) {
  UIPage* page = GetPage(pageID);
  return page && page->visible();
}

engine::Canvas* UIScene::canvas() {
  if (engine::Canvas* c = _canvas.Get()) return c;
  for (engine::Transform* t = GetSceneObject()->GetTransform(); t; t = t->Parent()) {
    if (auto* c = t->GetSceneObject()->GetComponent<engine::Canvas>()) {
      _canvas = c;
      return c;
    }
  }
  ULogSystem::GetLogger("UIScene").Error("UIScene must be under a canvas");
  return nullptr;
}

UIScene* UIScene::parentScene() const {
  engine::Transform* parent = GetSceneObject()->GetTransform()->Parent();
  // The search starts at the parent, so a scene cannot find itself.
  return parent ? parent->GetSceneObject()->GetComponentInParent<UIScene>(true) : nullptr;
}

UIScene* UIScene::rootScene() {
  UIScene* root = this;
  // The walk goes on to the top instead of stopping at the first hit: for C inside B inside A,
  // root becomes B and then A.
  for (engine::Transform* t = GetSceneObject()->GetTransform()->Parent(); t; t = t->Parent())
    if (auto* s = t->GetSceneObject()->GetComponent<UIScene>()) root = s;
  return root;
}

void UIScene::Awake() { UISceneManager::RegisterScene(this); }
void UIScene::OnEnable() { UISceneManager::Enable(this); }
void UIScene::OnDisable() { UISceneManager::Disable(this); }
void UIScene::OnDestroy() {
  // Transitions are cleared while the scene is still registered; the state is saved last, after it
  // has left the registry.
  ClearTransitions();
  UISceneManager::UnregisterScene(this);
  if (saveStateWhenDestroy) SaveSceneState();
}
