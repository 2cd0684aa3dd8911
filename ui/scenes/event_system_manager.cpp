/*
 * Finds or creates the app's event system and switches it off while a mask count is above zero.
 * The reference and the count live in one process-wide state that an engine reset clears, and the
 * mask calls reach the event system through Ensure, so they work before anything else has set it
 * up.
 */
#include "ui/scenes/event_system_manager.h"

#include "logging/ulog/ulog_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/event_system.h"

namespace {

struct State {
  engine::Ref<engine::EventSystem> global;
  int maskCount = 0;
};

// The state is allocated once and not freed, so the pointer captured by the reset callback stays
// valid; a reset clears the fields in place.
State& S() {
  static State* s = [] {
    auto* st = new State();
    engine::RegisterReset([st] {
      st->global.Reset();
      st->maskCount = 0;
    });
    return st;
  }();
  return *s;
}

ULogSystem::Logger& Logger() {
  static ULogSystem::Logger* logger = &ULogSystem::GetLogger("EventSystemManager");
  return *logger;
}

}  // namespace

engine::EventSystem* EventSystemManager::Ensure() {
  State& s = S();
  if (engine::EventSystem* es = s.global.Get()) return es;
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) es = engine::EventSystem::FindInScene();
  if (!es) es = engine::SceneObject::Create(engine::EventSystem::kDefaultObjectName)->AddComponent<engine::EventSystem>();
  engine::SceneObject* obj = es->GetSceneObject();
  if (!obj->GetComponent<engine::StandaloneInputModule>()) obj->AddComponent<engine::StandaloneInputModule>();
  engine::DontDestroyOnLoad(obj);
  s.global = es;
  return es;
}

void EventSystemManager::PushMask() {
  State& s = S();
  if (s.maskCount == 0) Ensure()->SetEnabled(false);
  ++s.maskCount;
  if (Logger().IsLogEnable()) Logger().LogFormat("PushMask {0}", s.maskCount);
}

void EventSystemManager::PopMask() {
  State& s = S();
  if (Logger().IsLogEnable()) Logger().LogFormat("PopMask {0}", s.maskCount);
  // After two pushes the first pop goes from 2 to 1 and input stays off; the second reaches 0 and
  // restores it. A further pop gives -1, which is put back to 0 because the next push disables
  // input just when it finds exactly 0.
  --s.maskCount;
  if (s.maskCount < 0) {
    s.maskCount = 0;
    Logger().Warn("PopMask more than PushMask!");
  }
  // Made sure of first, as a push does: popping without an event system never fails.
  if (s.maskCount == 0) Ensure()->SetEnabled(true);
}

// Holders that pushed earlier are forgotten, so a pop they still make finds 0 and takes the
// warning path in PopMask.
void EventSystemManager::ClearMask() {
  S().maskCount = 0;
  Ensure()->SetEnabled(true);
}

int EventSystemManager::maskCount() { return S().maskCount; }
