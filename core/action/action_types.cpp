/*
 * Brings the action and named-event records into the type registry through one call, and defines
 * the registration of the list wrapper base.
 */
#include "core/action/action_types.h"

#include "core/action/action_event.h"
#include "core/action/advanced_event_register.h"
#include "core/action/beautiful_list.h"
#include "core/action/enumable_tarn_events.h"
#include "core/action/event_firer.h"

namespace UDesign {

const engine::TypeInfo& BeautifulListBase::RegisterType() {
  static const engine::TypeInfo& t = engine::TypeBuilder<BeautifulListBase>("UDesign.BeautifulListBase").Done();
  return t;
}

// Parts come before the records that store them, for example EventEntry, EventGroup, then
// EventFirer. Several of these functions also register their own parts, which is harmless to
// repeat because the result sits in a function-local static.
void RegisterActionTypes() {
  Action::FuncParamPersistent::RegisterType();
  Action::FunctionPersistent::RegisterType();
  Action::FunctionGroupPersistent::RegisterType();
  Action::ActionEvent::RegisterType();
  Action::ActionObject::RegisterType();
  Action::AdvancedEventRegister::RegisterType();
  Action::EnumableTarnEventEntry::RegisterType();
  Action::EnumableTarnEventsBase::RegisterType();
  EventEntry::RegisterType();
  EventGroup::RegisterType();
  EventFirer::RegisterType();
  BeautifulListBase::RegisterType();
}

}  // namespace UDesign
