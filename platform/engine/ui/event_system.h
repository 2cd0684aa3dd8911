#pragma once
// The input event system as records. EventSystem: the one that is current
// (the first enabled, in the order they were enabled), the selected object,
// and the lookups "find in the loaded scenes" and "find or create". Input
// modules (StandaloneInputModule) sit beside it. PointerEventData is the
// record a pointer event carries. Raycasting and dispatch build on these.

#include <cstdint>
#include <string>

#include "platform/engine/base/value.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace engine {

class EventSystem : public UIBehaviour {
 public:
  static constexpr const char* kDefaultObjectName = "EventSystem";

  // The current event system; null when none is enabled.
  static EventSystem* current();
  static void set_current(EventSystem* es);
  // Any event system on a loaded object (inactive ones too); null when none.
  static EventSystem* FindInScene();
  // The current one, else one in the scene, else a new object "EventSystem"
  // with an event system and a standalone input module.
  static EventSystem* FindOrCreate();

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(SceneObject* o) { selected_ = Ref<SceneObject>(o); }
  SceneObject* firstSelectedGameObject() const { return first_selected_.Get(); }
  void set_firstSelectedGameObject(SceneObject* o) { first_selected_ = Ref<SceneObject>(o); }
  bool sendNavigationEvents() const { return send_navigation_; }
  void set_sendNavigationEvents(bool v) { send_navigation_ = v; }
  int pixelDragThreshold() const { return drag_threshold_; }
  void set_pixelDragThreshold(int v) { drag_threshold_ = v; }

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  Ref<SceneObject> selected_;
  Ref<SceneObject> first_selected_;
  bool send_navigation_ = true;
  int drag_threshold_ = 10;
};

class BaseInputModule : public UIBehaviour {
 public:
  EventSystem* eventSystem() const;
  static const TypeInfo& RegisterType();

 protected:
  BaseInputModule() = default;
};

// The default module for pointer, touch and key input.
class StandaloneInputModule : public BaseInputModule {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  float inputActionsPerSecond = 10.0f;
  float repeatDelay = 0.5f;
  bool forceModuleActive = false;

  static const TypeInfo& RegisterType();
};

class BaseEventData : public HostObject {
 public:
  explicit BaseEventData(EventSystem* es = nullptr) : eventSystem(es) {}
  Ref<EventSystem> eventSystem;
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& RegisterType();
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton : int32_t { Left = 0, Right = 1, Middle = 2 };

  using BaseEventData::BaseEventData;

  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  Ref<SceneObject> pointerEnter;
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> pointerDrag;

  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& RegisterType();
};

}  // namespace engine
