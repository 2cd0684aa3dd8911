#pragma once
// UIDragTouch: relays the drag notifications of its own object (begin, each
// movement, end) to three handlers set by its users. A handler runs only
// while isTouchAble is on and it is set; destroying the component drops all
// three. The event data's `delta` is the pointer's movement since the last event.

#include <functional>

#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace LanternbrookUI {

class UIDragTouch : public engine::UIBehaviour,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
 public:
  using Handler = std::function<void(engine::PointerEventData&)>;

  // Each replaces its handler; an empty one makes that notification do nothing.
  void SetBeginDragEvent(Handler onBeginDrag) { onBeginDrag_ = std::move(onBeginDrag); }
  void SetDragEvent(Handler onDrag) { onDrag_ = std::move(onDrag); }
  void SetEndDragEvent(Handler onEndDrag) { onEndDrag_ = std::move(onEndDrag); }

  void OnBeginDrag(engine::PointerEventData& eventData) override { Relay(onBeginDrag_, eventData); }
  void OnDrag(engine::PointerEventData& eventData) override { Relay(onDrag_, eventData); }
  void OnEndDrag(engine::PointerEventData& eventData) override { Relay(onEndDrag_, eventData); }

  void OnDestroy() override;

  bool isTouchAble = true;

  static const engine::TypeInfo& RegisterType();

 private:
  void Relay(const Handler& h, engine::PointerEventData& eventData) const;

  Handler onBeginDrag_;
  Handler onDrag_;
  Handler onEndDrag_;
};

}  // namespace LanternbrookUI
