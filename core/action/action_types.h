#pragma once
// Registers the action records, enum-keyed events, named events and list
// wrappers with the type registry (once).

namespace UDesign {

void RegisterActionTypes();

}  // namespace UDesign
