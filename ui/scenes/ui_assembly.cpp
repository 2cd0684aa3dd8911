/*
 * Gives a visibility node named events, focus, warm-up tasks and delayed destruction. Each state
 * change goes through FireEvent, which calls the persistent event of that type, then the runtime
 * listeners, then the one hook shared by all assemblies. Flags such as the focus flag are changed
 * before their event fires, so a listener that calls back in sees the new state and causes no
 * second event. The event tables live until OnDestroy releases them; after that, adding or
 * removing listeners does nothing.
 */
#include "ui/scenes/ui_assembly.h"

#include <atomic>

#include "logging/ulog/ulog_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "ui/scenes/ui_scene.h"

using Tarn::Task::Promise;

namespace {

struct ClassState {
  UIAssembly::AssemblyEvent hook;
};

ClassState& S() {
  static ClassState* s = [] {
    auto* st = new ClassState();
    // The hook outlives any single assembly, so it is cleared by a reset callback, registered once
    // on first use.
    engine::RegisterReset([st] { st->hook = nullptr; });
    return st;
  }();
  return *s;
}

ULogSystem::Logger& Logger() {
  static ULogSystem::Logger* logger = &ULogSystem::GetLogger("UIAssembly");
  return *logger;
}

constexpr uint64_t kOnceKey = 0x4f6e63654c697374ull;

}  // namespace

// ---- the event tables ----

void UIAssembly::UIEvents::InvokeEvent(UIEventType type, const Options& options) {
  if (auto* persistent = GetPersistentEntry(type)) persistent->Invoke();
  // There is one entry per type, so the loop ends after the first match. It also has to end there:
  // a listener may add entries to this list, and the iteration must not go on over a changed list.
  for (const auto& e : _runtimeEntrys) {
    if (e->eventType() != type) continue;
    RuntimeEntryPtr keep = e;  // alive through its listeners, whatever they do to the tables
    keep->Invoke(options);
    break;
  }
}

const UIAssembly::RuntimeEntryPtr& UIAssembly::UIEvents::EnsureEntry(UIEventType type) {
  for (const auto& e : _runtimeEntrys)
    if (e->eventType() == type) return e;
  // The result refers to the slot inside the list; take a copy of the pointer to hold on to the
  // entry.
  return _runtimeEntrys.emplace_back(std::make_shared<UIEventRuntimeEntry>(type));
}

engine::UIEvent<>* UIAssembly::UIEvents::GetPersistentEntry(UIEventType type) {
  for (auto& e : _eventList)
    if (e._eventType == type) return &e._evt;
  return nullptr;
}

UIAssembly::UIEventRuntimeEntry* UIAssembly::UIEvents::GetEntry(UIEventType type) const {
  for (const auto& e : _runtimeEntrys)
    if (e->eventType() == type) return e.get();
  return nullptr;
}

// ---- the assembly ----

UIAssembly::UIAssembly() : _uiEvents(std::make_shared<UIEvents>()) {
  _visibleCtrlMode = VisibleControlMode::GameObjectActive;
}

UIAssembly::~UIAssembly() = default;

const UIAssembly::AssemblyEvent& UIAssembly::onAssemblyEvent() { return S().hook; }
void UIAssembly::set_onAssemblyEvent(AssemblyEvent hook) { S().hook = std::move(hook); }

void UIAssembly::FireEvent(UIEventType type, const Options& options) {
  // The local copy keeps the tables alive while listeners run, even if one of them leads to
  // OnDestroy, which resets the member.
  if (std::shared_ptr<UIEvents> events = _uiEvents) events->InvokeEvent(type, options);
  if (S().hook) {
    AssemblyEvent hook = S().hook;  // a hook may replace itself
    hook(this, type, options);
  }
}

void UIAssembly::On(UIEventType type, Listener callback) {
  if (_uiEvents) _uiEvents->EnsureEntry(type)->AddListener(std::move(callback));
}

void UIAssembly::Off(UIEventType type, const Listener& callback) {
  if (!_uiEvents) return;
  // Looks the entry up without creating it, so removing from an unused type leaves no empty entry
  // behind.
  if (auto* entry = _uiEvents->GetEntry(type)) entry->RemoveListener(callback);
}

void UIAssembly::Once(UIEventType type, Listener callback) {
  if (!_uiEvents) return;
  const RuntimeEntryPtr& entry = _uiEvents->EnsureEntry(type);
  // The wrapper's identity is a key object of its own; it removes itself
  // before calling, so a throwing callback cannot run again.
  auto key = std::make_shared<char>(0);
  // Weak, because the entry owns this listener; a strong pointer back would form a cycle and
  // neither would be freed.
  std::weak_ptr<UIEventRuntimeEntry> weakEntry = entry;
  entry->AddListener(Listener::Keyed(key.get(), kOnceKey, [key, weakEntry, callback](const Options& options) {
    if (auto e = weakEntry.lock()) e->RemoveListener(Listener::Keyed(key.get(), kOnceKey, [](const Options&) {}));
    if (callback) callback(options);
  }));
}

UIAssembly::RuntimeEntryPtr UIAssembly::EnsureUIEvent(UIEventType type) {
  // With the tables released, the caller still gets a usable entry, but it is in no table, so no
  // event reaches it.
  if (!_uiEvents) return std::make_shared<UIEventRuntimeEntry>(type);
  return _uiEvents->EnsureEntry(type);
}

void UIAssembly::Show(const Options& options) {
  if (!visible()) {
    // The position applies only when a hidden assembly is shown; for a visible one, Show does no
    // more than ask for focus. It is set before the assembly appears.
    if (options) UpdateLayer(options->siblingIndex);
    set_visible(true);
    FireEvent(UIEventType::OnShow, options);
  }
  Focus(options);
}

void UIAssembly::Hide(const Options& options) {
  if (!visible()) return;
  // Focus goes first, so listeners hear OnLostFocus while the assembly is still visible, and
  // OnHide once it no longer is. An assembly that is already hidden fires neither.
  if (_focused) {
    _focused = false;
    FireEvent(UIEventType::OnLostFocus, options);
  }
  set_visible(false);
  FireEvent(UIEventType::OnHide, options);
}

void UIAssembly::Focus(const Options& options) {
  if (_focused || (options && options->withoutFocus)) return;
  _focused = true;
  FireEvent(UIEventType::OnFocused, options);
}

void UIAssembly::LostFocus(const Options& options) {
  if (!_focused) return;
  _focused = false;
  FireEvent(UIEventType::OnLostFocus, options);
}

void UIAssembly::UpdateLayer(int siblingIndex) {
  engine::Transform* t = GetSceneObject()->GetTransform();
  // Negative positions count from the end: with 4 children, -1 becomes 3, the last place. A root
  // has no parent to count with, so -1 is handled by SetAsLastSibling and lower values go to the
  // front.
  if (siblingIndex < 0) {
    if (engine::Transform* parent = t->Parent()) {
      siblingIndex += parent->ChildCount();
    } else if (siblingIndex == -1) {
      t->SetAsLastSibling();
      return;
    } else {
      siblingIndex = 0;
    }
  }
  t->SetSiblingIndex(siblingIndex);
}

void UIAssembly::AddWarmTask(Promise::PromiseTask task) { _warmTaskes.push_back(std::move(task)); }

Promise::Ptr UIAssembly::WarmAsync() {
  if (_warmed) return Promise::Resolve(engine::Value());
  // Calls made while the tasks run share one promise, so the tasks are not started twice. After a
  // success, later calls resolve at once, and tasks added since then are not run.
  if (_warmingPromise) return _warmingPromise;
  engine::Ref<UIAssembly> self(this);
  Promise::Ptr warming = Promise::Sequence(_warmTaskes)->Then(
      [self](engine::Value v) {
        // The assembly may be gone when the tasks end, so it is looked up again before its members
        // are touched.
        if (UIAssembly* a = self.Get()) {
          a->_warmed = true;
          a->_warmingPromise.reset();
        }
        return v;
      },
      [self](engine::Value reason) -> engine::Value {
        // Forgotten, so that the next WarmAsync runs the tasks again.
        if (UIAssembly* a = self.Get()) a->_warmingPromise.reset();
        return engine::Value(Promise::Reject(reason));
      });
  _warmingPromise = warming;
  return warming;
}

void UIAssembly::Destroy() {
  // A repeated call does nothing, and neither does one made from listeners during OnDestroy, which
  // sets the same flag for destruction that did not begin here.
  if (_aboutToDestroy) return;
  _aboutToDestroy = true;
  GetSceneObject()->SetName(kToBeDestroyName);
  engine::Destroy(GetSceneObject());
}

UIScene* UIAssembly::scene() const {
  // The search starts at the parent, so a UIScene on the assembly's own object is not returned. A
  // root object has no scene.
  engine::Transform* parent = GetSceneObject()->GetTransform()->Parent();
  return parent ? parent->GetSceneObject()->GetComponentInParent<UIScene>(true) : nullptr;
}

UIAssembly* UIAssembly::attachedUIAssembly() const { return GetSceneObject()->GetComponentInParent<UIAssembly>(true); }

void UIAssembly::Log(const std::string& message) const { Logger().Log(message); }

void UIAssembly::OnVisibleChangedInHierarchy(bool visible) {
  UIVisiblity::OnVisibleChangedInHierarchy(visible);
  if (Logger().IsLogEnable()) Logger().LogFormat("{0}:OnVisibleChanged ==> {1}", Name(), visible);
  FireEvent(visible ? UIEventType::OnVisible : UIEventType::OnInVisible, nullptr);
}

void UIAssembly::Awake() {
  UIVisiblity::Awake();
  FireEvent(UIEventType::Awake, nullptr);
  // Set after the event, so listeners of Awake still find the flag false.
  _hasAwake = true;
}

void UIAssembly::OnEnable() {
  UIVisiblity::OnEnable();
  FireEvent(UIEventType::OnEnable, nullptr);
}

void UIAssembly::OnDisable() {
  UIVisiblity::OnDisable();
  FireEvent(UIEventType::OnDisable, nullptr);
}

void UIAssembly::OnDestroy() {
  _aboutToDestroy = true;
  // Hides while the tables still exist, so a visible, focused assembly sends OnLostFocus, OnHide
  // and OnDestroy to its listeners, in that order. Releasing the tables earlier would leave those
  // events to the shared hook alone.
  Hide();
  FireEvent(UIEventType::OnDestroy, nullptr);
  _uiEvents.reset();
  UIVisiblity::OnDestroy();
  _warmTaskes.clear();
}
