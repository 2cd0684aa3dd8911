#pragma once
// Registers the core services' start-up hooks with the engine (once; later
// calls do nothing). Before the first scene: the capture of the main thread's
// context and the light-task loop "LitTaskLoops". After it: "AppStates", the
// quit check, the update-tree root "RootUpdateBehaviour" and "TarnLoops".

namespace CoreUtilities {

void RegisterCoreStartupHooks();

}  // namespace CoreUtilities
