#pragma once
// The handle tweens' entry points, called once from the app's start-up code:
// the start-up hook that makes the ticker object "TweenTickBehaviour" after
// the first scene has loaded, and the script-visible types (the handle as a
// value record, its settings, the binding component) and those of the object
// tweens. Later calls do nothing.

namespace VK::TweenAsync {

void RegisterTweenStartupHooks();
void RegisterTweenTypes();

}  // namespace VK::TweenAsync
