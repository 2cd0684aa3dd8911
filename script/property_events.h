#pragma once
// The value-changed event of an integer design property: the engine's UI event
// over one int, under the script name "UDesign.PropertyInt.ValueChangedEvent".
// Scripts make one with New() and use AddListener, RemoveListener and Invoke
// (the LuaTarnEvent_int binding).

#include <cstdint>

#include "platform/engine/ui/ui_event.h"

namespace UDesign {

class PropertyIntValueChangedEvent : public engine::UIEvent<int32_t> {
 public:
  static const engine::TypeInfo& RegisterType();
};

}  // namespace UDesign
