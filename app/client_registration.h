#pragma once
// The client's one start-up registration: the engine types, the start-up
// hooks and the script-visible types of every module the client links.
// Call once before the engine is created; later calls do nothing.

namespace TarnClient {

void RegisterClientSystem();

}  // namespace TarnClient
