#pragma once
// Registers the engine's UI and rendering types (canvases, graphics, texts,
// controls, the event system's records, layers; cameras, textures, sprites,
// materials, curves, gradients, random numbers). Called from the engine's own
// type registration; calling it again does nothing.

namespace engine {

void RegisterUITypes();

}  // namespace engine
