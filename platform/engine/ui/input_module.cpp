// The standalone input module: per pointer (the left mouse button, each
// touch) it raycasts the pointer's position once per frame and dispatches
// enter and exit along the hierarchy, down, up, click, potential drag, begin
// drag after the drag threshold, drag, end drag, drop and scroll, and keeps
// the event system's selection. With navigation events on, it sends the
// selection update-selected every frame, and, unless a handler used that,
// moves from the axes and submit / cancel from their buttons.

#include <algorithm>
#include <cmath>

#include "platform/engine/input/input.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/time/time.h"
#include "platform/engine/ui/event_handlers.h"

namespace engine {

namespace {

// In seconds, measured from press to press on unscaled time.
constexpr float kDoubleClickTime = 0.3f;

bool Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* o) {
  for (auto& r : list)
    if (r.Get() == o) return true;
  return false;
}

// The nearest object that is `a` or above it and also `b` or above it.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  // Climbs from `a` and looks for each step in the chain above `b`, so the first match is the
  // deepest shared object. Separate hierarchies share none and give null, which makes callers walk
  // both chains to the top.
  if (!a || !b) return nullptr;
  for (Transform* t = a->GetTransform(); t; t = t->Parent())
    for (Transform* u = b->GetTransform(); u; u = u->Parent())
      if (t == u) return t->GetSceneObject();
  return nullptr;
}

// Moves the hover from data.pointerEnter to `enter`, null meaning nowhere. Going from one button
// to its sibling under the same panel sends exit to the first and enter to the second; the panel,
// being the common root, gets neither.
void HandleEnterExit(PointerEventData& data, SceneObject* enter) {
  if (!enter || !data.pointerEnter) {
    // Iterates over a copy, because exit handlers receive `data` and might change its list. This
    // branch also runs when pointerEnter no longer gives an object, so what is still listed as
    // hovered gets its exit.
    std::vector<Ref<SceneObject>> hovered = data.hovered;
    for (auto& h : hovered)
      if (SceneObject* o = h.Get()) ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
    data.hovered.clear();
    if (!enter) {
      data.pointerEnter = Ref<SceneObject>();
      return;
    }
  }
  if (data.pointerEnter.Get() == enter) return;
  // Null when nothing was hovered before; the enter loop below then runs up to the top of the
  // hierarchy.
  SceneObject* root = CommonRoot(data.pointerEnter.Get(), enter);
  if (SceneObject* old = data.pointerEnter.Get()) {
    for (Transform* t = old->GetTransform(); t && t->GetSceneObject() != root; t = t->Parent()) {
      SceneObject* o = t->GetSceneObject();
      ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
      // Removes the object just left, along with references that have become empty.
      std::erase_if(data.hovered, [o](const Ref<SceneObject>& r) { return !r || r.Get() == o; });
    }
  }
  // Set before the enter handlers run, so they already see the new object in the event data.
  data.pointerEnter = Ref<SceneObject>(enter);
  for (Transform* t = enter->GetTransform(); t && t->GetSceneObject() != root; t = t->Parent()) {
    SceneObject* o = t->GetSceneObject();
    ExecuteEvents::Execute(o, data, &IPointerEnterHandler::OnPointerEnter);
    if (!Contains(data.hovered, o)) data.hovered.emplace_back(o);
  }
}

}  // namespace

void EventSystem::SetSelectedGameObject(SceneObject* o) {
  // Selecting the same object again sends no events; InputField::OnPointerDown activates itself
  // for that case.
  if (selected_.Get() == o) return;
  BaseEventData data(this);
  if (SceneObject* old = selected_.Get()) {
    // Cleared before OnDeselect, so its handlers see no selection, and one that clears the
    // selection again returns at once instead of recursing.
    selected_ = Ref<SceneObject>();
    ExecuteEvents::Execute(old, data, &IDeselectHandler::OnDeselect);
  }
  // Set before OnSelect, so the new object already counts as selected in its handler. An input
  // field that lost the selection has reported its end of edit by now.
  selected_ = Ref<SceneObject>(o);
  if (o) ExecuteEvents::Execute(o, data, &ISelectHandler::OnSelect);
}

void EventSystem::Update() {
  // With several event systems, just the current one processes input, so no event is handled
  // twice.
  if (current() != this) return;
  BaseInputModule* module = nullptr;
  ui_detail::ForEachOwn<BaseInputModule>(GetSceneObject(), [&](BaseInputModule* m) {
    if (m->IsActive()) module = m;
    return module != nullptr;
  });
  if (module) module->Process();
}

PointerEventData* StandaloneInputModule::GetPointerData(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& StandaloneInputModule::Data(int id, bool& created) {
  auto& slot = pointers_[id];
  // operator[] adds an empty slot for a new id. `created` tells the caller that there is no
  // earlier position to take a delta from.
  created = !slot;
  if (!slot) {
    slot = std::make_shared<PointerEventData>(eventSystem());
    slot->pointerId = id;
  }
  return *slot;
}

void StandaloneInputModule::OnDisable() {
  for (auto& [id, data] : pointers_) {
    // Drags end before hovers, and both before the map is cleared, since the handlers are given
    // this data.
    if (SceneObject* drag = data->pointerDrag.Get(); drag && data->dragging)
      ExecuteEvents::Execute(drag, *data, &IEndDragHandler::OnEndDrag);
    HandleEnterExit(*data, nullptr);
  }
  pointers_.clear();
  // Lets the next Process choose the first selected object again, if nothing is selected by then.
  activated_ = false;
  consecutive_moves_ = 0;
}

void StandaloneInputModule::Process() {
  EventSystem* es = eventSystem();
  if (!es || !es->IsActive()) return;
  if (!activated_) {
    activated_ = true;
    if (!es->currentSelectedGameObject()) es->SetSelectedGameObject(es->firstSelectedGameObject());
  }
  // Sent before pointers and navigation, and also when navigation events are off. A focused input
  // field marks it used, which keeps moves and submit away from the selection this frame.
  bool used = SendUpdateEventToSelectedObject();
  for (int i = 0; i < Pointer::touchCount(); ++i) {
    const Touch t = Pointer::GetTouch(i);
    bool created = false;
    PointerEventData& d = Data(t.fingerId, created);
    // A new touch has no previous position; without this case its first delta would be a jump from
    // the default one.
    d.delta = created ? Vector2{} : t.position - d.position;
    d.position = t.position;
    d.scrollDelta = {};
    const bool pressed = t.phase == TouchPhase::Began;
    const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    ProcessPointer(d, pressed, released, true);
    // A finger's data lives from its first frame to its release, so the next touch starts fresh.
    // `d` must not be used after this.
    if (released) pointers_.erase(t.fingerId);
  }
  bool created = false;
  // The mouse is kept under id -1 and not erased on release, so hover and click count carry over
  // between frames.
  PointerEventData& mouse = Data(-1, created);
  const Vector2 pos = Pointer::mousePosition();
  mouse.delta = created ? Vector2{} : pos - mouse.position;
  mouse.position = pos;
  mouse.scrollDelta = Pointer::mouseScrollDelta();
  ProcessPointer(mouse, Pointer::GetMouseButtonDown(0), Pointer::GetMouseButtonUp(0), false);
  if (es->sendNavigationEvents()) {
    // A move that was used also suppresses submit and cancel for this frame.
    if (!used) used = SendMoveEventToSelectedObject();
    if (!used) SendSubmitEventToSelectedObject();
  }
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
  EventSystem* es = eventSystem();
  SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
  if (!selected) return false;
  BaseEventData data(es);
  ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
  return data.used;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject() {
  EventSystem* es = eventSystem();
  const float now = Time::unscaledTime();
  Vector2 move{Input::GetAxisRaw(horizontalAxis), Input::GetAxisRaw(verticalAxis)};
  const bool pressed = Input::GetButtonDown(horizontalAxis) || Input::GetButtonDown(verticalAxis);
  if (move.x == 0.0f && move.y == 0.0f) {
    // Letting go of the axes restarts the repeat count, so the next move is treated as a first
    // one.
    consecutive_moves_ = 0;
    return false;
  }
  // A positive dot product means the two directions are less than 90 degrees apart; turning from
  // right to up gives 0 and counts as a new direction.
  const bool same_direction = move.x * last_move_.x + move.y * last_move_.y > 0.0f;
  bool allow = pressed;
  // The count is 1 right after the first move in a direction, which is when repeatDelay applies.
  // With inputActionsPerSecond at 10, other moves need more than 0.1 s between them; at 0 or below
  // they stop, which also avoids dividing by zero.
  if (!allow) {
    // Held: the first repeat waits repeatDelay, the rest come at inputActionsPerSecond.
    if (same_direction && consecutive_moves_ == 1)
      allow = now > prev_action_time_ + repeatDelay;
    else
      allow = inputActionsPerSecond > 0.0f && now > prev_action_time_ + 1.0f / inputActionsPerSecond;
  }
  if (!allow) return false;
  AxisEventData data(es);
  data.moveVector = move;
  constexpr float kDeadZone = 0.6f;
  // The larger axis decides, and a tie goes to the vertical one: (0.7, 0.7) is Up. (0.5, 0.3)
  // stays inside the dead zone and gives no direction.
  if (std::abs(move.x) > std::abs(move.y)) {
    if (move.x > kDeadZone) data.moveDir = MoveDirection::Right;
    else if (move.x < -kDeadZone) data.moveDir = MoveDirection::Left;
  } else {
    if (move.y > kDeadZone) data.moveDir = MoveDirection::Up;
    else if (move.y < -kDeadZone) data.moveDir = MoveDirection::Down;
  }
  if (data.moveDir == MoveDirection::None) {
    consecutive_moves_ = 0;
    return false;
  }
  if (SceneObject* selected = es->currentSelectedGameObject())
    ExecuteEvents::Execute(selected, data, &IMoveHandler::OnMove);
  // A turn restarts the count, and the increment below makes it 1, so the next repeat in the new
  // direction waits for repeatDelay.
  if (!same_direction) consecutive_moves_ = 0;
  ++consecutive_moves_;
  prev_action_time_ = now;
  last_move_ = move;
  return data.used;
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
  EventSystem* es = eventSystem();
  SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
  if (!selected) return false;
  BaseEventData data(es);
  // Submit and cancel share one event, so either handler can mark it used.
  if (Input::GetButtonDown(submitButton)) ExecuteEvents::Execute(selected, data, &ISubmitHandler::OnSubmit);
  if (Input::GetButtonDown(cancelButton)) ExecuteEvents::Execute(selected, data, &ICancelHandler::OnCancel);
  return data.used;
}

void StandaloneInputModule::ProcessPointer(PointerEventData& data, bool pressed, bool released, bool touch) {
  EventSystem* es = eventSystem();
  // Done before any dispatch, so all handlers of this frame see the same hit; the first result is
  // taken as the target.
  es->RaycastAll(data, raycasts_);
  data.pointerCurrentRaycast = raycasts_.empty() ? RaycastResult() : raycasts_.front();
  SceneObject* target = data.pointerCurrentRaycast.gameObject.Get();
  data.button = PointerEventData::InputButton::Left;
  if (pressed) ProcessPress(data, target);
  // A press and release within one frame goes straight from ProcessPress to ProcessRelease, with
  // no drag in between. Touches get their enter and exit in those two methods instead of here.
  if (!pressed || !released) {
    if (!touch) HandleEnterExit(data, target);
    ProcessDrag(data);
  }
  if (released) ProcessRelease(data, target, touch);
  if (data.scrollDelta.x != 0.0f || data.scrollDelta.y != 0.0f) {
    SceneObject* handler = ExecuteEvents::GetEventHandler<IScrollHandler>(target);
    if (handler) ExecuteEvents::Execute(handler, data, &IScrollHandler::OnScroll);
  }
}

void StandaloneInputModule::ProcessPress(PointerEventData& data, SceneObject* target) {
  EventSystem* es = eventSystem();
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  // Switched back on for each press; a potential-drag handler, called at the end of this method,
  // may turn it off to start dragging without the threshold.
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  // A press away from the selection clears it.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(target) != es->currentSelectedGameObject())
    es->SetSelectedGameObject(nullptr);
  // Enter is sent before down. For a touch this is where hovering starts.
  HandleEnterExit(data, target);
  // Runs after the selection was cleared above, so an object that selects itself on the press, as
  // an input field does, keeps the selection.
  SceneObject* pressed = ExecuteEvents::ExecuteHierarchy(target, data, &IPointerDownHandler::OnPointerDown);
  // An object that handles clicks but not presses is still remembered, or ProcessRelease would
  // have nothing to click.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
  const float now = Time::unscaledTime();
  // Presses on one object at 1.0 and 1.2 s count 1 and 2; another at 1.6 s comes 0.4 s later and
  // starts at 1 again.
  if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickTime)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = Ref<SceneObject>(pressed);
  data.rawPointerPress = Ref<SceneObject>(target);
  // Unlike pointerPress, this survives the release, so the next press can be compared with it.
  data.lastPress = Ref<SceneObject>(pressed);
  SceneObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(target);
  data.pointerDrag = Ref<SceneObject>(drag);
  // This names just a candidate; dragging stays false until ProcessDrag finds the pointer far
  // enough away.
  if (drag) ExecuteEvents::Execute(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void StandaloneInputModule::ProcessRelease(PointerEventData& data, SceneObject* target, bool touch) {
  if (SceneObject* press = data.pointerPress.Get()) ExecuteEvents::Execute(press, data, &IPointerUpHandler::OnPointerUp);
  SceneObject* up = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
  // Read again, since the up handler may have changed it. A click needs the release to be over the
  // same click handler that was pressed.
  SceneObject* press = data.pointerPress.Get();
  if (press && press == up && data.eligibleForClick)
    ExecuteEvents::Execute(press, data, &IPointerClickHandler::OnPointerClick);
  else if (data.pointerDrag && data.dragging)
    ExecuteEvents::ExecuteHierarchy(target, data, &IDropHandler::OnDrop);
  data.eligibleForClick = false;
  data.pointerPress = Ref<SceneObject>();
  data.rawPointerPress = Ref<SceneObject>();
  // Sent after the drop, whose handlers can therefore still read pointerDrag and see the drag as
  // running.
  if (SceneObject* drag = data.pointerDrag.Get(); drag && data.dragging)
    ExecuteEvents::Execute(drag, data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag = Ref<SceneObject>();
  // A lifted finger hovers over nothing, so everything it entered gets an exit; the mouse stays
  // and may just have a new target.
  if (touch)
    HandleEnterExit(data, nullptr);
  else if (target != data.pointerEnter.Get())
    HandleEnterExit(data, target);
}

void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
  SceneObject* drag = data.pointerDrag.Get();
  if (!drag || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    const float threshold = static_cast<float>(eventSystem()->pixelDragThreshold());
    const Vector2 d = data.position - data.pressPosition;
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if (data.useDragThreshold && d.x * d.x + d.y * d.y < threshold * threshold) return;
    ExecuteEvents::Execute(drag, data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  // The drag takes over from a different pressed object, such as a button inside a scrolling area:
  // it gets its up event now and no click later. An object that is both pressed and dragged keeps
  // its click.
  if (SceneObject* press = data.pointerPress.Get(); press && press != drag) {
    ExecuteEvents::Execute(press, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = Ref<SceneObject>();
    data.rawPointerPress = Ref<SceneObject>();
  }
  // Fetched again because the begin-drag and up handlers may have changed it. The frame that
  // begins a drag also sends its first OnDrag.
  if ((drag = data.pointerDrag.Get())) ExecuteEvents::Execute(drag, data, &IDragHandler::OnDrag);
}

}  // namespace engine
