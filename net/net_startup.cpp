#include "net/net_startup.h"

#include "net/game_client.h"
#include "net/tarn_thread_runner.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes/scene_manager.h"

namespace NetEngine {

void RegisterNetStartupHooks() {
  static const bool registered = [] {
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { TarnThreadRunner::InitilizeInstance(); });
    return true;
  }();
  (void)registered;
}

void RegisterNetTypes() { GameClient::RegisterTypes(); }

}  // namespace NetEngine
