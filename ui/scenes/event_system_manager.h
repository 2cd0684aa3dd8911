#pragma once
// EventSystemManager: the app's one input event system and the counted input
// mask over it. Every holder of the mask (a pending page transition, a
// timeline that blocks touch) pushes once and pops once; while the count is
// above 0 the event system is disabled and the UI gets no pointer, touch or
// key input. Main thread only.


namespace engine {
class EventSystem;
}

class EventSystemManager {
 public:
  // The event system in use: the kept one while alive, else the engine's
  // current one, else one found in the loaded scenes, else a new object
  // "EventSystem"; it gets a standalone input module when it has none and is
  // kept across scene loads.
  static engine::EventSystem* Ensure();
  // Disables input when the count leaves 0; logs "PushMask {0}" with the new count.
  static void PushMask();
  // Logs "PopMask {0}" with the count before; more pops than pushes warn
  // "PopMask more than PushMask!" and leave 0; input comes back at 0.
  static void PopMask();
  // Count 0, input enabled.
  static void ClearMask();
  static int maskCount();
};
