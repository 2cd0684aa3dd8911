#pragma once
// Registration, for scripts, of the types the bind lists name that exist now:
// core (promises, main-thread runner, task statuses, event firer pieces),
// logging, boot, the base-library values and collections, and the engine
// stand-in's static classes and wait objects. Calling it again does nothing.

namespace Corvid {

void RegisterScriptTypes();

}  // namespace Corvid
