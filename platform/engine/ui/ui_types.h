#pragma once
// Registers the engine's UI and rendering types (canvases, graphics, texts,
// controls, the event system's records, layers; cameras, textures, sprites,
// materials, curves, gradients, random numbers). Called from the engine's own
// type registration; calling it again does nothing.
// Each type's RegisterType() first runs the engine's whole registration
// (detail::EnsureEngineTypes), so that a registry lookup made while its own
// registration runs cannot start that registration a second time.

namespace engine {

void RegisterUITypes();

}  // namespace engine
