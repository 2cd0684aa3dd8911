#pragma once
// The networking module's entry points: its script-visible types and its start-up hooks.

namespace LB::Net {

// Registers Http, LB.Net.HttpRequests, LB.Net.Response, LB.Net.HttpMethod, LB.Net.AsyncResult,
// UPing and UPing.PingOperation with the type registry. Idempotent.
void RegisterNetTypes();
// Registers the start-up hooks of the module (the ping runner). Idempotent.
void RegisterNetStartupHooks();

}  // namespace LB::Net
