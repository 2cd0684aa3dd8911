#include "script/property_events.h"

#include "platform/engine/reflection/type_builder.h"

namespace UDesign {

const engine::TypeInfo& PropertyIntValueChangedEvent::RegisterType() {
  engine::UIEvent<int32_t>::RegisterType();
  static const engine::TypeInfo& t = engine::TypeBuilder<PropertyIntValueChangedEvent>(
                                         "UDesign.PropertyInt.ValueChangedEvent")
                                         .Base<engine::UIEvent<int32_t>>()
                                         .Constructor<>()
                                         .Done();
  return t;
}

}  // namespace UDesign
