#pragma once
// Registers the serialisable-event records with the type registry (once).

namespace VK::Events {

void RegisterEventTypes();

}  // namespace VK::Events
