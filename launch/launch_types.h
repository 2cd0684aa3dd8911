#pragma once
// The script utilities' entry point: their script-visible types.

namespace LB::Launch {

// Registers CoreUtils, FPSCounter (with FPSCounter.PerformanceLevel and its
// level record), BatteryDetect and NetworkReachableDetect. Idempotent.
void RegisterLaunchTypes();

}  // namespace LB::Launch
