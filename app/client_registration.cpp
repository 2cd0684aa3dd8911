/*
 * Runs the modules' registration calls in one fixed sequence, and lets that sequence finish once
 * per process.
 */
#include "app/client_registration.h"

#include "launch/game_boot.h"
#include "launch/launch_types.h"
#include "boot/services/services_types.h"
#include "boot/xassets/bundle_group.h"
#include "core/core_startup.h"
#include "core/core_types.h"
#include "l10n/l10n_types.h"
#include "logging/errors/log_collector.h"
#include "logging/log4tarn/app_track.h"
#include "net/net_startup.h"
#include "net/net_types.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/ui/ui_types.h"
#include "script/script_types.h"
#include "tween/tween_startup.h"
#include "ui/scenes/ui_page_types.h"
#include "ui/scenes/ui_scenes_types.h"
#include "ui/widgets/widgets_types.h"

namespace TarnClient {

void RegisterClientSystem() {
  // The first call initialises this static and so runs the sequence; a second thread arriving
  // meanwhile waits for it. Should a registration throw, the static stays unset and the next call
  // starts again from the top.
  static const bool registered = [] {
    engine::RegisterEngineTypes();
    engine::RegisterUITypes();
    CoreUtilities::RegisterCoreStartupHooks();
    CoreUtilities::RegisterCoreTypes();
    LogCollector::RegisterType();
    VK::Log4Tarn::AppTrack::RegisterStartupHook();
    Tarn::XAssets::XAssets::RegisterStartup();
    VK::TweenAsync::RegisterTweenStartupHooks();
    VK::TweenAsync::RegisterTweenTypes();
    NetEngine::RegisterNetStartupHooks();
    NetEngine::RegisterNetTypes();
    // Not a repeat of the line above: the two functions share a name but live in different
    // namespaces.
    LB::Net::RegisterNetTypes();
    LanternbrookUI::RegisterWidgetTypes();
    ULocalization::RegisterLocalizationTypes();
    RegisterUIScenesTypes();
    RegisterUIPageTypes();
    LB::Services::RegisterServiceTypes();
    LB::Services::RegisterServiceStartupHooks();
    LB::Launch::RegisterLaunchTypes();
    GameBoot::RegisterType();
    GameBoot::RegisterStartupHook();
    Corvid::RegisterScriptTypes();
    // The value itself means nothing; it gives the static something to hold.
    return true;
  }();
  (void)registered;
}

}  // namespace TarnClient
