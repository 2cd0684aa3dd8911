#pragma once
// UIAssembly: a visibility node that behaves as one unit of UI. It is shown,
// hidden, focused and warmed up, and announces each of these moments (and its
// engine life-cycle callbacks) as typed events. Each event type has one
// inspector-bound event (stored in scene data, called without arguments) and
// one run-time entry of listeners taking the UIDisplayOptions of the request;
// the inspector-bound calls run first, then the run-time listeners in the
// order they were added, then the class-wide onAssemblyEvent hook. An
// exception from a listener reaches whoever fired the event.
//
// The default way of hiding is deactivating the object. Focus is a flag of
// each assembly; nothing here makes it exclusive. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/ui/ui_event.h"
#include "ui/scenes/ui_display_options.h"
#include "ui/scenes/ui_visiblity.h"

class UIScene;

class UIAssembly : public UDesign::UIVisiblity {
 public:
  enum class UIEventType : int32_t {
    Awake = 0,
    OnShow = 1,
    OnHide = 2,
    OnFocused = 3,
    OnLostFocus = 4,
    OnEnable = 5,
    OnDisable = 6,
    OnPopup = 7,
    OnDestroy = 8,
    OnVisible = 9,
    OnInVisible = 10,
  };
  using Options = UIDisplayOptionsPtr;
  using Listener = engine::Delegate<void(const Options&)>;
  using AssemblyEvent = std::function<void(UIAssembly*, UIEventType, const Options&)>;

  // The inspector-bound event of one type.
  struct UIEventEntry {
    UIEventType _eventType = UIEventType::Awake;
    engine::UIEvent<> _evt;
  };

  // The run-time listeners of one type.
  class UIEventRuntimeEntry : public engine::HostObject {
   public:
    explicit UIEventRuntimeEntry(UIEventType type = UIEventType::Awake) : _eventType(type) {}
    void AddListener(Listener listener) { _actions.Add(std::move(listener)); }
    void RemoveListener(const Listener& listener) { _actions.Remove(listener); }
    // Calls the listeners as they stood when the call began.
    void Invoke(const Options& options) const {
      if (_actions.Count() > 0) _actions.Invoke(options);
    }
    UIEventType eventType() const { return _eventType; }
    int listenerCount() const { return _actions.Count(); }
    const engine::TypeInfo* GetTypeInfo() const override;
    std::string ToString() const override { return "UIAssembly.UIEventRuntimeEntry"; }

   private:
    UIEventType _eventType;
    engine::CallbackList<const Options&> _actions;
  };
  using RuntimeEntryPtr = std::shared_ptr<UIEventRuntimeEntry>;

  // The event tables: for one type only the first entry of each list counts.
  struct UIEvents {
    std::vector<UIEventEntry> _eventList;
    std::vector<RuntimeEntryPtr> _runtimeEntrys;

    void InvokeEvent(UIEventType type, const Options& options);
    const RuntimeEntryPtr& EnsureEntry(UIEventType type);
    engine::UIEvent<>* GetPersistentEntry(UIEventType type);
    UIEventRuntimeEntry* GetEntry(UIEventType type) const;
    void Clear() {
      _eventList.clear();
      _runtimeEntrys.clear();
    }
  };

  UIAssembly();
  ~UIAssembly() override;

  // ---- events ----
  void FireEvent(UIEventType type, const Options& options);
  void On(UIEventType type, Listener callback);
  void Off(UIEventType type, const Listener& callback);
  // A listener that removes itself, then calls `callback` (when not null).
  void Once(UIEventType type, Listener callback);
  // The run-time entry of that type, made when missing (a detached entry once
  // the tables are gone with the assembly's destruction).
  RuntimeEntryPtr EnsureUIEvent(UIEventType type);
  RuntimeEntryPtr onShow() { return EnsureUIEvent(UIEventType::OnShow); }
  RuntimeEntryPtr onHide() { return EnsureUIEvent(UIEventType::OnHide); }
  RuntimeEntryPtr onDisable() { return EnsureUIEvent(UIEventType::OnDisable); }
  UIEvents* uiEvents() const { return _uiEvents.get(); }

  // ---- show, hide, focus ----
  void Show() { Show(nullptr); }
  void Show(const Options& options);
  void Hide() { Hide(nullptr); }
  void Hide(const Options& options);
  void Focus(const Options& options);
  void LostFocus(const Options& options);
  // Moves the object to that sibling index; negative counts from the end (-1 last).
  void UpdateLayer(int siblingIndex);

  // ---- warm-up ----
  void AddWarmTask(Tarn::Task::Promise::PromiseTask task);
  // Runs the warm tasks one after another, once; calls made meanwhile share
  // the promise. A failed warm-up is not remembered: the next call tries again.
  Tarn::Task::Promise::Ptr WarmAsync();
  bool isWarmed() const { return _warmed; }
  int warmTaskCount() const { return static_cast<int>(_warmTaskes.size()); }

  // Renames the object "__ToBeDestroy" and destroys it at the end of the frame (once).
  void Destroy();

  bool isVisible() { return visible(); }
  bool isFocused() const { return _focused; }
  bool hasAwake() const { return _hasAwake; }
  bool aboutToDestroy() const { return _aboutToDestroy; }
  // The UIScene of the nearest ancestor object that has one (this object excluded).
  UIScene* scene() const;
  // The nearest assembly on this object or above it.
  UIAssembly* attachedUIAssembly() const;
  void Log(const std::string& message) const;

  static const AssemblyEvent& onAssemblyEvent();
  static void set_onAssemblyEvent(AssemblyEvent hook);

  static constexpr const char* kToBeDestroyName = "__ToBeDestroy";

  // ---- overrides ----
  void set_visible(bool v) override { UIVisiblity::set_visible(v); }
  void OnVisibleChangedInHierarchy(bool visible) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static const engine::TypeInfo& RegisterType();

 protected:
  // Stored: the inspector-bound events.
  std::shared_ptr<UIEvents> _uiEvents;

 private:
  friend struct UIScenesRegistration;
  std::vector<Tarn::Task::Promise::PromiseTask> _warmTaskes;
  bool _focused = false;
  bool _hasAwake = false;
  bool _aboutToDestroy = false;
  Tarn::Task::Promise::Ptr _warmingPromise;
  bool _warmed = false;
};
