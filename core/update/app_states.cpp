/*
 * Keeps the quit flags and the references to the two start-up components in one record for the
 * whole process. The application's quit callback and its quitting event each set a flag of their
 * own, and the root component passes its Update on to the walk over the update nodes. A reset
 * hook, registered on first use, puts the record back to its starting state.
 */
#include "core/update/app_states.h"

#include <atomic>

#include "core/loops/loop_object.h"
#include "core/pool/app_quitting_check.h"
#include "core/update/root_update_behaviour.h"
#include "core/update/update_node.h"
#include "platform/engine/app/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace CoreUtilities {

namespace {
struct Flags {
  std::atomic<bool> quiting{false};
  std::atomic<bool> quitting_event{false};
  bool subscribed = false;
  engine::Ref<RootUpdateBehaviour> root;
  engine::Ref<AppStates> states;
};

Flags& F() {
  static Flags* flags = [] {
    // Never freed, so the pointer held by the reset hook stays valid.
    auto* f = new Flags();
    engine::RegisterReset([f] {
      f->quiting = false;
      f->quitting_event = false;
      f->subscribed = false;
      f->root.Reset();
      f->states.Reset();
    });
    return f;
  }();
  return *flags;
}
}  // namespace

void AppStates::Initialize() {
  VK::Async::detail::EnsureLoopObject(F().states, "AppStates");
}

bool AppStates::quiting() { return F().quiting; }

void AppStates::OnApplicationQuit() { F().quiting = true; }

void RootUpdateBehaviour::Launch() {
  VK::Async::detail::EnsureLoopObject(F().root, "RootUpdateBehaviour");
}

RootUpdateBehaviour* RootUpdateBehaviour::Instance() { return F().root.Get(); }

void RootUpdateBehaviour::Update() { UpdateNode::CallAllUpdateNodes(); }

void RootUpdateBehaviour::OnDestroy() {
  // Clears the reference only if it names this component, so destroying another instance leaves
  // the current one registered.
  if (F().root.Raw() == this) F().root.Reset();
}

}  // namespace CoreUtilities

namespace VK::CommonUtils {

void AppQuittingCheck::InitializeOnLoad() {
  auto& f = CoreUtilities::F();
  if (f.subscribed) return;
  f.subscribed = true;
  engine::Application::quitting().Add(engine::Delegate<void()>(&AppQuittingCheck::OnQuitting));
}

bool AppQuittingCheck::quitting() { return CoreUtilities::F().quitting_event; }

void AppQuittingCheck::OnQuitting() { CoreUtilities::F().quitting_event = true; }

}  // namespace VK::CommonUtils
