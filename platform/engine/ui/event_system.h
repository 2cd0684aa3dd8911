#pragma once
// The input event system as records. EventSystem: the one that is current
// (the first enabled, in the order they were enabled), the selected object,
// and the lookups "find in the loaded scenes" and "find or create". Input
// modules (StandaloneInputModule) sit beside it. PointerEventData is the
// record a pointer event carries. Raycasting and dispatch build on these.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace engine {

class BaseRaycaster;
class PointerEventData;

// One hit of a raycast.
struct RaycastResult {
  Ref<SceneObject> gameObject;
  Ref<BaseRaycaster> module;
  float distance = 0.0f;
  int index = 0;
  int depth = 0;  // draw order inside its canvas: larger is in front
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector2 screenPosition;
  bool isValid() const { return gameObject.Get() != nullptr; }
  void Clear() { *this = RaycastResult(); }
  static const TypeInfo& RegisterType();
};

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
  // Sends deselect to the old selection and select to the new one (a change only).
  void SetSelectedGameObject(SceneObject* o);
  // Every enabled raycaster's hits, merged front first: overlay canvases, then
  // by camera depth, sorting layer value, sorting order (descending), then
  // each raycaster's own order.
  void RaycastAll(PointerEventData& data, std::vector<RaycastResult>& results);
  // The input module next to it is processed once per frame while both are enabled.
  void Update() override;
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
  // One frame of input; run by the event system.
  virtual void Process() {}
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

  void Process() override;
  // Sends update-selected to the selection; true when a handler used the event.
  bool SendUpdateEventToSelectedObject();
  // Sends a move to the selection from the axes (first press at once, then
  // again after repeatDelay while held, then inputActionsPerSecond).
  bool SendMoveEventToSelectedObject();
  // Sends submit / cancel to the selection when their buttons went down.
  bool SendSubmitEventToSelectedObject();
  // The record of a pointer (-1 the left mouse button, else the touch's finger id); null when unknown.
  PointerEventData* GetPointerData(int pointer_id) const;
  void OnDisable() override;
  static const TypeInfo& RegisterType();

 private:
  PointerEventData& Data(int pointer_id, bool& created);
  void ProcessPointer(PointerEventData& data, bool pressed, bool released, bool touch);
  void ProcessPress(PointerEventData& data, SceneObject* target);
  void ProcessRelease(PointerEventData& data, SceneObject* target, bool touch);
  void ProcessDrag(PointerEventData& data);
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::vector<RaycastResult> raycasts_;
  bool activated_ = false;
  int consecutive_moves_ = 0;
  float prev_action_time_ = 0.0f;
  Vector2 last_move_;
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

enum class MoveDirection : int32_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// A navigation move: the raw axis vector and the direction it reads as.
class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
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
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The objects the pointer is over, from the entered one up its parents.
  std::vector<Ref<SceneObject>> hovered;
  Ref<SceneObject> pointerEnter;
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> pointerDrag;
  Ref<SceneObject> lastPress;  // the last press (click counting)

  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& RegisterType();
};

}  // namespace engine
