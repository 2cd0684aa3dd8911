#pragma once
// Registers the object tweens' script-visible types once: the tween (with
// its shortcuts as instance methods), its mode, the action kinds with their
// setters (saved tween data replay them by name), the curve helpers, the
// runner and the eases. Called from the tween module's type entry point.

namespace UAnimation {

void RegisterObjectTweenTypes();

}  // namespace UAnimation
