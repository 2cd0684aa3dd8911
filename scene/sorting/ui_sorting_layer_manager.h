#pragma once
// Canvas-sorting listeners. A component whose drawing depends on the sorting
// of a canvas above it (a mask, an effect, a mesh drawn inside the UI)
// registers an ICanvasSortingCallback under that canvas; whoever changes the
// canvas's sorting calls SetCanvasSortingDirty, which tells every listener of
// that canvas, in the order they registered. A listener that is an engine
// object (a component) is dropped once it is destroyed; any other listener
// unregisters itself before it goes away. Main thread only.

#include <vector>

#include "platform/engine/objects/object.h"
#include "platform/engine/ui/canvas.h"

class ICanvasSortingCallback {
 public:
  virtual ~ICanvasSortingCallback() = default;
  virtual void OnParentCanvasSortingChanged() = 0;
};

class UISortingLayerManager {
 public:
  // Calls OnParentCanvasSortingChanged on each listener registered under
  // `canvas` (over a snapshot: a listener that registers or leaves meanwhile
  // counts from the next call). Nothing without listeners or a canvas. An
  // exception from a listener reaches the caller.
  static void SetCanvasSortingDirty(engine::Canvas* canvas);

  // Adds a listener under `canvas` (once: a second registration keeps the first place).
  static void RegisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback);
  // Removes it; false when it was not registered under that canvas.
  static bool UnregisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback);
  // The listeners under `canvas`, in registration order.
  static std::vector<ICanvasSortingCallback*> GetCanvasSortingCallbacks(engine::Canvas* canvas);
};
