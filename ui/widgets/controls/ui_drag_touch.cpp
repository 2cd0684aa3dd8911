#include "ui/widgets/controls/ui_drag_touch.h"

namespace LanternbrookUI {

void UIDragTouch::Relay(const Handler& h, engine::PointerEventData& eventData) const {
  if (!isTouchAble || !h) return;
  // A copy: the handler may replace itself or destroy this component.
  Handler call = h;
  call(eventData);
}

void UIDragTouch::OnDestroy() {
  onBeginDrag_ = nullptr;
  onDrag_ = nullptr;
  onEndDrag_ = nullptr;
}

}  // namespace LanternbrookUI
