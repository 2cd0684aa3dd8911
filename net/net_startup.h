#pragma once
// Entry points of the networking module: the start-up hook that makes the
// network main-thread runner after the first scene has loaded, and the types
// scripts reach (GameClient, TarnThreadRunner, NetEngine.io.ConnectionType).
// Both register once; later calls do nothing. The boot road calls them.

namespace NetEngine {

void RegisterNetStartupHooks();
void RegisterNetTypes();

}  // namespace NetEngine
