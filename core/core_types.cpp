/*
 * Forwards to the event registration and then to the action registration.
 */
#include "core/core_types.h"

#include "core/action/action_types.h"
#include "core/events/events_types.h"

namespace CoreUtilities {

void RegisterCoreTypes() {
  VK::Events::RegisterEventTypes();
  UDesign::RegisterActionTypes();
}

}  // namespace CoreUtilities
