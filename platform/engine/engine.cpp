#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine_internal.h"
#include "platform/engine/time/time.h"

namespace engine {

using detail::EngineState;
using detail::Lifecycle;

namespace {

// Live engines in construction order; the last one is current. Engines may
// be destroyed in any order (replacing one by assignment builds the new one
// first), so each removes itself wherever it sits.
std::mutex g_engines_mutex;
std::vector<Engine*> g_engines;
Engine* g_current = nullptr;

// Makes `next`'s services current in place of `gone`'s, leaving any service
// someone else made current meanwhile untouched.
void HandOverServices(EngineState& gone, EngineState* next) {
  if (ResourceStore::Current() == gone.resources.get())
    ResourceStore::SetCurrent(next ? next->resources.get() : nullptr);
  if (Preferences::Current() == gone.prefs.get()) Preferences::SetCurrentShared(next ? next->prefs : nullptr);
  if (SyncContext::Current() == gone.sync.get()) SyncContext::SetCurrent(next ? next->sync.get() : nullptr);
  if (LogConsole::Current() == gone.console.get()) LogConsole::SetCurrent(next ? next->console.get() : nullptr);
}

struct ResetEntry {
  int id;
  std::function<void()> fn;
};

std::mutex& ResetMutex() {
  static std::mutex m;
  return m;
}
std::vector<ResetEntry>& Resets() {
  static std::vector<ResetEntry> v;
  return v;
}
int g_next_reset_id = 1;

void RunResets(EngineState& s) {
  std::vector<ResetEntry> snapshot;
  {
    std::lock_guard lock(ResetMutex());
    snapshot = Resets();
  }
  for (auto& r : snapshot) Lifecycle::Call(s, [&r] { r.fn(); });
}

void MakeFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

}  // namespace

int RegisterReset(std::function<void()> reset) {
  std::lock_guard lock(ResetMutex());
  int id = g_next_reset_id++;
  Resets().push_back({id, std::move(reset)});
  return id;
}

void UnregisterReset(int id) {
  std::lock_guard lock(ResetMutex());
  std::erase_if(Resets(), [id](const ResetEntry& e) { return e.id == id; });
}

Engine* Engine::Current() { return g_current; }

Engine::Engine(EngineConfig config) : state_(std::make_unique<EngineState>()) {
  EngineState& s = *state_;
  s.engine = this;
  s.config = std::move(config);
  {
    std::lock_guard lock(g_engines_mutex);
    g_engines.push_back(this);
    g_current = this;
  }

  MakeFolder(s.config.persistent_data_path);
  MakeFolder(s.config.temporary_cache_path);

  s.console = std::make_unique<LogConsole>();
  LogConsole::SetCurrent(s.console.get());
  s.sync = std::make_unique<SyncContext>();
  SyncContext::SetCurrent(s.sync.get());
  s.prefs = std::make_shared<Preferences>(s.config.persistent_data_path);
  Preferences::SetCurrentShared(s.prefs);
  s.resources = std::make_unique<ResourceStore>(s.config.resources_path);
  ResourceStore::SetCurrent(s.resources.get());

  // The first scene exists from the start; objects made before Start belong to it.
  s.scenes.push_back({s.next_scene_handle++, "Main"});
  s.active_scene = s.scenes.back().handle;

  Clock::UseSystemClock();
  RunResets(s);
}

Engine::~Engine() {
  EngineState& s = *state_;
  Lifecycle::DestroyAll(s);
  s.operations.clear();
  Lifecycle::StopEveryRoutine(s);
  Lifecycle::FreeGraveyard(s);
  RunResets(s);
  Clock::UseSystemClock();

  {
    // The newest live engine (if any) is current again, with its services.
    std::lock_guard lock(g_engines_mutex);
    std::erase(g_engines, this);
    g_current = g_engines.empty() ? nullptr : g_engines.back();
    HandOverServices(s, g_current ? &g_current->State() : nullptr);
  }
  s.resources.reset();
  s.prefs.reset();  // saves pending changes (or the last façade call from another thread does)
  s.sync.reset();
  s.console.reset();
}

void Engine::Start(const std::string& first_scene) {
  EngineState& s = *state_;
  if (s.started) return;
  s.started = true;
  detail::RunStartupHooks(s, StartupPhase::BeforeSceneLoad);
  detail::SceneRecord* first = Lifecycle::FindScene(s, s.active_scene);
  if (first) first->name = first_scene;
  Lifecycle::BuildScene(s, s.active_scene, first_scene, LoadSceneMode::Single);
  detail::RunStartupHooks(s, StartupPhase::AfterSceneLoad);
}

bool Engine::Started() const { return state_->started; }

void Engine::Tick(float dt) {
  EngineState& s = *state_;
  if (s.has_quit || s.in_tick) return;
  if (!s.started) Start();
  if (!(dt > 0.0f) || !std::isfinite(dt)) dt = 0.0f;
  s.in_tick = true;

  // Time.
  ++s.frame_count;
  s.unscaled_delta = dt;
  s.delta = dt * s.time_scale;
  s.time += s.delta;
  s.unscaled_time += dt;
  s.realtime += dt;
  Clock::AdvanceFrame(dt);

  // Injected input.
  detail::ApplyInput(s);
  Lifecycle::RunHooks(s, FramePhase::Input);

  // A scene load asked for during the previous frame.
  if (!s.pending_loads.empty()) {
    auto loads = std::move(s.pending_loads);
    s.pending_loads.clear();
    for (auto& [name, mode] : loads) Lifecycle::LoadScene(s, name, mode);
  }

  // Asynchronous operations.
  if (!s.operations.empty()) {
    const size_t n = s.operations.size();
    for (size_t i = 0; i < n; ++i) {
      AsyncOperation* op = s.operations[i].get();
      if (!op->IsDone()) Lifecycle::Call(s, [op] { op->Step(); });
    }
    std::erase_if(s.operations, [](const std::shared_ptr<AsyncOperation>& op) { return op->IsDone(); });
  }

  Lifecycle::RunStarts(s);
  Lifecycle::RunUpdates<&Behaviour::Update>(s, s.updates);
  Lifecycle::ResumeRoutines(s);
  Lifecycle::Call(s, [&s] { s.sync->Drain(); });
  Lifecycle::RunUpdates<&Behaviour::LateUpdate>(s, s.lates);
  Lifecycle::RunHooks(s, FramePhase::Canvas);
  Lifecycle::RunUpdates<&Behaviour::OnGUI>(s, s.guis);
  Lifecycle::RunHooks(s, FramePhase::ImmediateGui);
  Lifecycle::ResumeEndOfFrame(s);
  Lifecycle::FlushDestroys(s);

  s.in_tick = false;
  if (s.quit_requested) RunQuit();
}

bool Engine::TickUntil(const std::function<bool()>& pred, int max_frames, float dt) {
  for (int i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    Tick(dt);
  }
  return pred();
}

int Engine::FrameCount() const { return state_->frame_count; }
bool Engine::InFrame() const { return state_->in_tick; }

void Engine::Quit() {
  EngineState& s = *state_;
  if (s.has_quit) return;
  if (s.in_tick) {
    s.quit_requested = true;
    return;
  }
  RunQuit();
}

void Engine::RunQuit() {
  EngineState& s = *state_;
  if (s.has_quit) return;
  s.has_quit = true;
  s.quit_requested = false;
  Lifecycle::Broadcast(s, [](Behaviour* b) { b->OnApplicationQuit(); });
  Lifecycle::Call(s, [&s] { s.quitting.Invoke(); });
}

bool Engine::HasQuit() const { return state_->has_quit; }

void Engine::Pause(bool paused) {
  EngineState& s = *state_;
  if (s.paused == paused) return;
  s.paused = paused;
  Lifecycle::Broadcast(s, [paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

bool Engine::IsPaused() const { return state_->paused; }

LogConsole& Engine::Console() { return *state_->console; }
SyncContext& Engine::MainContext() { return *state_->sync; }
Preferences& Engine::Prefs() { return *state_->prefs; }
ResourceStore& Engine::Resources() { return *state_->resources; }
const EngineConfig& Engine::Config() const { return state_->config; }

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  EngineState& s = *state_;
  int id = s.next_hook_id++;
  s.hooks.push_back({id, phase, std::make_shared<std::function<void()>>(std::move(hook))});
  return id;
}

void Engine::RemovePhaseHook(int id) {
  auto& hooks = state_->hooks;
  for (auto& h : hooks) {
    if (h.id == id) h.fn.reset();  // erased after the next pass; safe while hooks run
  }
}

void Engine::LogCaught(const std::exception_ptr& error) {
  if (!error) return;
  state_->console->Log(LogType::Exception, DescribeError(error));
}

namespace detail {

void Lifecycle::RunHooks(EngineState& s, FramePhase phase) {
  if (s.hooks.empty()) return;
  const size_t n = s.hooks.size();
  for (size_t i = 0; i < n; ++i) {
    if (s.hooks[i].phase != phase || !s.hooks[i].fn) continue;
    // Held by copy: a hook may add or remove hooks while it runs.
    std::shared_ptr<std::function<void()>> fn = s.hooks[i].fn;
    Call(s, [&fn] { (*fn)(); });
  }
  std::erase_if(s.hooks, [](const PhaseHook& h) { return !h.fn; });
}

}  // namespace detail

}  // namespace engine
