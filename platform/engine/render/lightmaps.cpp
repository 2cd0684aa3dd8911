/*
 * Answers LightmapSettings' static calls from one shared LightState, so resetting that state drops
 * the maps, the mode and the probes together.
 */
#include "platform/engine/render/lightmaps.h"

#include <utility>

#include "platform/engine/base/resettable_state.h"

namespace engine {

namespace {
struct LightState {
  std::vector<LightmapData> maps;
  LightmapsMode mode = LightmapsMode::NonDirectional;
  Ref<LightProbes> probes;
};
LightState& State() { return ResettableState<LightState>(); }
}  // namespace

// The reference is to the live list, so a later set_lightmaps changes what its holder sees.
const std::vector<LightmapData>& LightmapSettings::lightmaps() { return State().maps; }
void LightmapSettings::set_lightmaps(std::vector<LightmapData> maps) { State().maps = std::move(maps); }
LightmapsMode LightmapSettings::lightmapsMode() { return State().mode; }
void LightmapSettings::set_lightmapsMode(LightmapsMode mode) { State().mode = mode; }
LightProbes* LightmapSettings::lightProbes() { return State().probes.Get(); }
void LightmapSettings::set_lightProbes(LightProbes* probes) { State().probes = probes; }

}  // namespace engine
