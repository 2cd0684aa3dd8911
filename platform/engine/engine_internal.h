#pragma once
// The engine's own state and the lifecycle machinery shared by its .cpp files.
// Not for use outside platform/engine.

#include <bitset>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/routines/async_operation.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/threading/sync_context.h"

namespace engine::detail {

// Behaviours in creation order; removal leaves a hole that Compact closes.
struct SlotList {
  std::vector<Behaviour*> items;
  size_t holes = 0;
};

struct RoutineTask {
  Routine::handle_type root;
  std::coroutine_handle<> leaf;
  Behaviour* host = nullptr;
  EngineState* state = nullptr;
  WaitKind kind = WaitKind::None;
  int wait_frame = 0;     // frame count when the wait began
  double target = 0.0;    // scaled or real time to wait for
  uint64_t eof_serial = 0;
  KeepWaitingFn keep = nullptr;
  const void* ctx = nullptr;
  bool running = false;
  bool stop_requested = false;
  bool finished = false;

  RoutineTask() = default;
  RoutineTask(const RoutineTask&) = delete;
  RoutineTask& operator=(const RoutineTask&) = delete;
  ~RoutineTask() {
    if (root) root.destroy();
  }
};

inline constexpr int kKeyCount = 512;

struct KeyEvent {
  int code;
  bool down;
};

struct InputState {
  std::bitset<kKeyCount> held, down, up;
  std::vector<KeyEvent> queued;
  std::string typed;         // this frame's text
  std::string typed_queued;  // the next frame's
};

struct SceneRecord {
  int handle = 0;
  std::string name;
};

inline constexpr int kDontDestroyOnLoadScene = -1;

struct PhaseHook {
  int id;
  FramePhase phase;
  std::shared_ptr<std::function<void()>> fn;  // null once removed
};

struct SystemFacts {
  int system_memory_size = 4096;
  std::string graphics_device_name = "Headless";
  int graphics_shader_level = 50;
  bool supports_instancing = true;
};

struct EngineState {
  Engine* engine = nullptr;
  EngineConfig config;

  // Services, in construction order.
  std::unique_ptr<LogConsole> console;
  std::unique_ptr<SyncContext> sync;
  std::shared_ptr<Preferences> prefs;  // shared: façade calls from other threads keep it alive
  std::unique_ptr<ResourceStore> resources;

  // Time.
  int frame_count = 0;
  float delta = 0.0f;
  float unscaled_delta = 0.0f;
  double time = 0.0;
  double unscaled_time = 0.0;
  double realtime = 0.0;
  float time_scale = 1.0f;

  InputState input;

  // Objects.
  std::vector<Transform*> roots;
  SlotList all, updates, lates, guis;
  std::vector<Behaviour*> pending_start;
  std::vector<Ref<Object>> pending_destroy;
  std::vector<std::pair<Ref<Object>, double>> timed_destroy;
  std::vector<Object*> graveyard;  // destroyed while a callback may still be running on them
  int callback_depth = 0;
  bool in_tick = false;
  bool started = false;
  bool shutting_down = false;

  // Routines and operations.
  std::vector<std::shared_ptr<RoutineTask>> routines;
  size_t finished_routines = 0;
  uint64_t eof_serial = 0;
  std::vector<std::shared_ptr<AsyncOperation>> operations;

  // Scenes.
  std::vector<SceneRecord> scenes;
  int active_scene = 0;
  int building_scene = 0;  // while a scene's content is built
  int next_scene_handle = 1;
  std::vector<std::pair<std::string, LoadSceneMode>> pending_loads;
  std::map<std::string, std::function<void()>> scene_builders;
  CallbackList<Scene> scene_unloaded;
  CallbackList<Scene, LoadSceneMode> scene_loaded;

  // App.
  bool paused = false;
  bool quit_requested = false;
  bool has_quit = false;
  std::vector<std::string> opened_urls;
  CallbackList<> quitting;
  int reachability = 2;
  SystemFacts system;

  std::vector<PhaseHook> hooks;
  int next_hook_id = 1;
};

void ApplyInput(EngineState& s);
void RunStartupHooks(EngineState& s, StartupPhase phase);

// The lifecycle rules, in one place.
struct Lifecycle {
  static EngineState& StateOf(const char* what);  // the current engine's state; throws without one
  static EngineState* TryState();

  // Runs an engine callback inside the exception boundary.
  template <class F>
  static void Call(EngineState& s, F&& f) {
    ++s.callback_depth;
    try {
      f();
    } catch (...) {
      s.engine->LogCaught(std::current_exception());
    }
    --s.callback_depth;
  }

  // Objects and components.
  static SceneObject* NewObject(std::string name, bool rect, Transform* parent);
  static void AttachComponent(EngineState& s, SceneObject* o, Component* c, uint32_t callbacks);
  static void RefreshActive(EngineState& s, SceneObject* o);
  static void SyncBehaviour(EngineState& s, Behaviour* b);
  static bool ParentActive(const SceneObject* o);
  static void SetParent(Transform* t, Transform* parent, bool keep_world);
  static void SetSceneRecursive(Transform* t, int scene);
  static void NotifyParentChanged(EngineState& s, Transform* t);
  static void NotifyChildrenChanged(EngineState& s, Transform* t);
  // Calls `message` on every awoken behaviour of `o` (inside the exception boundary).
  static void NotifyBehaviours(EngineState& s, SceneObject* o, void (Behaviour::*message)());

  // Destruction.
  static void QueueDestroy(EngineState& s, Object* o, float delay);
  static void DestroyNow(EngineState& s, Object* o);
  static void DestroyObjectNow(EngineState& s, SceneObject* o);
  static void DestroyComponentNow(EngineState& s, Component* c);
  // OnDestroy, once, for a behaviour that was ever awoken.
  static void NotifyDestroy(EngineState& s, Behaviour* b);
  // Takes a dying behaviour out of what the engine runs: its routines, the per-frame lists, pending Start.
  static void Unschedule(EngineState& s, Behaviour* b);
  static void FlushDestroys(EngineState& s);
  static void FreeGraveyard(EngineState& s);
  static void DestroyAll(EngineState& s);
  static void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out);

  // Per-frame lists.
  static void SlotAdd(SlotList& l, Behaviour* b, int Behaviour::*slot);
  static void SlotRemove(SlotList& l, Behaviour* b, int Behaviour::*slot);
  static void SlotCompact(SlotList& l, int Behaviour::*slot);
  static void RunStarts(EngineState& s);
  template <void (Behaviour::*M)()>
  static void RunUpdates(EngineState& s, SlotList& l) {
    const size_t n = l.items.size();  // behaviours added during the pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = l.items[i];
      if (!b || !b->notified_ || !b->started_) continue;
      Call(s, [b] { (b->*M)(); });
    }
  }
  static void Broadcast(EngineState& s, const std::function<void(Behaviour*)>& f);

  // Routines.
  static RoutineHandle StartRoutine(EngineState& s, Behaviour* host, Routine r);
  static void Resume(EngineState& s, RoutineTask& t);
  static void StopTask(EngineState& s, RoutineTask& t);
  static void Finish(EngineState& s, RoutineTask& t);
  static void StopAllFor(EngineState& s, Behaviour* host);
  static void ResumeRoutines(EngineState& s);
  static void ResumeEndOfFrame(EngineState& s);
  static void CompactRoutines(EngineState& s);
  static void StopEveryRoutine(EngineState& s);

  // Scenes.
  static void LoadScene(EngineState& s, const std::string& name, LoadSceneMode mode);
  static void BuildScene(EngineState& s, int handle, const std::string& name, LoadSceneMode mode);
  static SceneRecord* FindScene(EngineState& s, int handle);

  static void RunHooks(EngineState& s, FramePhase phase);
};

}  // namespace engine::detail
