#pragma once
// The headless engine. It owns every scene object, the frame loop, time,
// input, routines, scenes, and the services (log console, main-thread
// context, preferences, resources), and is driven by whoever owns the frame:
// a test, a benchmark or the client. One frame, Tick(dt), runs these phases:
//   time (frame count, scaled and unscaled delta), injected input,
//   a pending scene load, asynchronous operations advance, pending Start,
//   Update in creation order, routines resume, the main-thread context drains,
//   LateUpdate, the canvas pass, the immediate-mode GUI and end-of-frame
//   waits, then the destroy flush (and a requested quit).
// Exceptions from callbacks are caught at this boundary and logged.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine_config.h"

namespace engine {

class LogConsole;
class SyncContext;
class Preferences;
class ResourceStore;

namespace detail {
struct EngineState;
struct Lifecycle;
}  // namespace detail

// Frame phases other modules can hook into (each hook runs once per frame).
enum class FramePhase {
  Input,         // after the injected input is applied
  Canvas,        // after LateUpdate: layouts, then graphics
  ImmediateGui,  // after the behaviours' OnGUI
};

// Class-wide state registers a reset; every reset runs when an Engine is
// created and again when it is destroyed, so each test starts clean.
// Returns an id for UnregisterReset.
int RegisterReset(std::function<void()> reset);
void UnregisterReset(int id);

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  // Destroys every object (OnDisable, OnDestroy), then the services.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine objects are created in: the newest live one; null when there
  // is none. Engines may be destroyed in any order.
  static Engine* Current();

  // Start-up: hooks before the first scene, the first scene, hooks after it.
  // The first Tick starts the engine when this has not been called.
  void Start(const std::string& first_scene = "Main");
  bool Started() const;

  // One frame of `dt` seconds of real time (negative or NaN counts as 0).
  void Tick(float dt);
  // Ticks until `pred` holds (tested before each frame); false if it still
  // fails after `max_frames` frames.
  bool TickUntil(const std::function<bool()>& pred, int max_frames, float dt = 1.0f / 60.0f);
  // Frames run so far.
  int FrameCount() const;
  // Inside Tick.
  bool InFrame() const;

  // Quits the app: OnApplicationQuit on every behaviour, then the quitting
  // event. Inside a frame it happens at the end of that frame. Later ticks do nothing.
  void Quit();
  bool HasQuit() const;
  // OnApplicationPause(paused) on every behaviour when the state changes.
  void Pause(bool paused);
  bool IsPaused() const;

  LogConsole& Console();
  SyncContext& MainContext();
  Preferences& Prefs();
  ResourceStore& Resources();
  const EngineConfig& Config() const;

  int AddPhaseHook(FramePhase phase, std::function<void()> hook);
  void RemovePhaseHook(int id);

  // Logs an error caught at the engine's boundary as an exception.
  void LogCaught(const std::exception_ptr& error);

  detail::EngineState& State() { return *state_; }

 private:
  friend struct detail::Lifecycle;
  void RunQuit();
  std::unique_ptr<detail::EngineState> state_;
};

}  // namespace engine
