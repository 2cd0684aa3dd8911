/*
 * Hands the engine a list of launch calls, two for the phase before the scene loads and four for
 * the phase after it. Registering launches nothing by itself: each service starts when the engine
 * runs its hook.
 */
#include "core/core_startup.h"

#include "core/async/tarn_loops.h"
#include "core/async/tarn_loops_helper.h"
#include "core/async/tarn_thread_context_capture.h"
#include "core/pool/app_quitting_check.h"
#include "core/update/app_states.h"
#include "core/update/root_update_behaviour.h"
#include "platform/engine/scenes/scene_manager.h"

namespace CoreUtilities {

void RegisterCoreStartupHooks() {
  // The initialiser of a function-local static runs once, even when threads arrive together, so
  // repeated calls cannot add the hooks twice.
  static const bool registered = [] {
    using engine::StartupPhase;
    engine::RegisterStartupHook(StartupPhase::BeforeSceneLoad,
                                [] { VK::Async::CompilerServices::TarnThreadContextCapture::Launch(); });
    engine::RegisterStartupHook(StartupPhase::BeforeSceneLoad, [] { VK::Async::Utilities::TarnLoopsHelper::AppLaunch(); });
    engine::RegisterStartupHook(StartupPhase::AfterSceneLoad, [] { AppStates::Initialize(); });
    engine::RegisterStartupHook(StartupPhase::AfterSceneLoad, [] { VK::CommonUtils::AppQuittingCheck::InitializeOnLoad(); });
    engine::RegisterStartupHook(StartupPhase::AfterSceneLoad, [] { RootUpdateBehaviour::Launch(); });
    engine::RegisterStartupHook(StartupPhase::AfterSceneLoad, [] { VK::Async::TarnLoops::Launch(); });
    return true;
  }();
  (void)registered;
}

}  // namespace CoreUtilities
