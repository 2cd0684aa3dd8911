/*
 * Turns the handler calls of the UI event interfaces into one lookup by event type. An override
 * names its type and passes its data to the private Run, which walks the entry list and fires the
 * entries whose eventID matches. Callers fill that list through Add or the triggers accessor; with
 * no matching entry an event has no effect here.
 */
#pragma once
// EventTrigger: one component that receives every pointer and selection event
// and runs the entries registered for its type, in entry order. Each entry's
// callback takes the event's data (its runtime listeners) and runs its stored
// calls without arguments.

#include <cstdint>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

// The values run from 0 to 16 without gaps because RegisterType casts a loop index to this type; a
// new value needs a name at the same index there and a higher loop count.
enum class EventTriggerType : int32_t {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

class EventTrigger : public UIBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler,
                     public IMoveHandler {
 public:
  // Several entries may share an eventID; Run fires each of them.
  struct Entry {
    // Add overwrites this default; an entry placed through triggers() stays a click entry unless
    // its eventID is set.
    EventTriggerType eventID = EventTriggerType::PointerClick;
    CallbackList<BaseEventData&> callback;
    UIEvent<> stored;  // stored calls, without arguments
  };
  // Hands out the live list, not a copy, so edits made by a callback are seen by the Run in
  // progress.
  std::vector<Entry>& triggers() { return triggers_; }
  // A new entry for `type` (appended).
  Entry& Add(EventTriggerType type);

  // The data reaches callbacks as BaseEventData&, so one that needs pointer fields has to cast it
  // down to PointerEventData.
  void OnPointerEnter(PointerEventData& d) override { Run(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Run(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Run(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Run(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Run(EventTriggerType::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { Run(EventTriggerType::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { Run(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Run(EventTriggerType::Deselect, d); }
  void OnSubmit(BaseEventData& d) override { Run(EventTriggerType::Submit, d); }
  void OnCancel(BaseEventData& d) override { Run(EventTriggerType::Cancel, d); }
  void OnMove(AxisEventData& d) override { Run(EventTriggerType::Move, d); }

  static const TypeInfo& RegisterType();

 private:
  // Takes the base type so that pointer, axis and plain event data share one path.
  void Run(EventTriggerType type, BaseEventData& data);
  std::vector<Entry> triggers_;
};

}  // namespace engine
