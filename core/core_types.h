#pragma once
// Registers every core type that serialised data or scripts reach by name:
// the serialisable events and the action records (once; later calls do
// nothing). Modules whose data holds these records call it from their own
// registration.

namespace CoreUtilities {

void RegisterCoreTypes();

}  // namespace CoreUtilities
