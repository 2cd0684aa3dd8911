#pragma once
// The scene's baked lighting as records: the lightmap list, its mode and the
// light probes. Cleared when an Engine is created or destroyed. Main thread.

#include <vector>

#include "platform/engine/render/texture.h"
#include "platform/engine/objects/object.h"

namespace engine {

// One lightmap: the light colour map and, for directional modes, the direction map.
struct LightmapData {
  Ref<Texture2D> lightmapColor;
  Ref<Texture2D> lightmapDir;
};

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

// Baked light probes: positions with their coefficients, as an asset.
class LightProbes : public Object {
 public:
  explicit LightProbes(std::string name = "LightProbes", int count = 0) : Object(std::move(name)), count_(count) {}
  int count() const { return count_; }

 private:
  int count_;
};

class LightmapSettings {
 public:
  static const std::vector<LightmapData>& lightmaps();
  static void set_lightmaps(std::vector<LightmapData> maps);
  static LightmapsMode lightmapsMode();
  static void set_lightmapsMode(LightmapsMode mode);
  // Null when none are set (or they were destroyed).
  static LightProbes* lightProbes();
  static void set_lightProbes(LightProbes* probes);
};

}  // namespace engine
