#include "platform/engine/render/lightmaps.h"

#include <utility>

#include "platform/engine/engine.h"

namespace engine {

namespace {
struct LightState {
  std::vector<LightmapData> maps;
  LightmapsMode mode = LightmapsMode::NonDirectional;
  Ref<LightProbes> probes;
};
LightState& State() {
  static LightState* s = [] {
    auto* st = new LightState();
    RegisterReset([st] { *st = LightState(); });
    return st;
  }();
  return *s;
}
}  // namespace

const std::vector<LightmapData>& LightmapSettings::lightmaps() { return State().maps; }
void LightmapSettings::set_lightmaps(std::vector<LightmapData> maps) { State().maps = std::move(maps); }
LightmapsMode LightmapSettings::lightmapsMode() { return State().mode; }
void LightmapSettings::set_lightmapsMode(LightmapsMode mode) { State().mode = mode; }
LightProbes* LightmapSettings::lightProbes() { return State().probes.Get(); }
void LightmapSettings::set_lightProbes(LightProbes* probes) { State().probes = probes; }

}  // namespace engine
