#pragma once
// The client's boot: the engine over a game's data folder and its boot scene,
// whose GameBoot component loads the built-in UI, shows the boot page and boots
// the Lua host with the first plugin; timed phase by phase.
//
//   ClientBoot boot(config);
//   if (!boot.Start(error)) ...;         // the engine and the boot scene, before the first frame
//   while (...) { boot.engine().Tick(dt); if (boot.timeline().finished()) ...; }
//
// The boot scene is the resource "BootScene": an array of JSON object trees
// read by the scene data reader when the engine builds its first scene; a game
// without one gets a boot canvas and a GameBoot that launches "resupdater".

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"

namespace TarnClient {

constexpr const char* kBootSceneName = "Boot";
constexpr const char* kBootSceneResource = "BootScene";
// Player preference through which the client hands a development game server
// ("host:port") to the scripts; set at every start from --server, removed without it.
constexpr const char* kDevServerPref = "dev_server";

enum class BootPhase : int { EngineStart = 0, BundleLoading = 1, LuaBinding = 2, PluginLaunch = 3 };
constexpr int kBootPhaseCount = 4;
const char* BootPhaseName(BootPhase phase);

// Wall time and frames of each boot phase, from the engine's creation to the
// first plugin's __main. A phase may be entered more than once (bundles load
// before and after the Lua binding); its figures add up. Engine start covers
// the engine, the start-up hooks, the boot scene and the boot routine's device
// ids and version check; bundle loading the built-in UI with the boot page and
// the plugin bundles.
class BootTimeline {
 public:
  using Clock = std::chrono::steady_clock;

  // Ends the running phase and starts `phase` at this moment and frame.
  void Enter(BootPhase phase, int frame) { Enter(phase, frame, Clock::now()); }
  void Enter(BootPhase phase, int frame, Clock::time_point at);
  // Ends the running phase: the boot has reached __main. Later calls change nothing.
  void Finish(int frame) { Finish(frame, Clock::now()); }
  void Finish(int frame, Clock::time_point at);

  bool started() const { return running_ >= 0 || finished_; }
  // The phase running now, if any.
  bool Running(BootPhase phase) const { return running_ == static_cast<int>(phase); }
  bool finished() const { return finished_; }
  double Milliseconds(BootPhase phase) const { return ms_[static_cast<int>(phase)]; }
  int Frames(BootPhase phase) const { return frames_[static_cast<int>(phase)]; }
  double TotalMilliseconds() const;
  int TotalFrames() const;
  // "boot: 12.3 ms, 9 frames (engine start 1.0 ms/0, bundle loading ...)".
  std::string Summary() const;

 private:
  void Close(int frame, Clock::time_point at);

  int running_ = -1;
  int since_frame_ = 0;
  Clock::time_point since_{};
  bool finished_ = false;
  std::array<double, kBootPhaseCount> ms_{};
  std::array<int, kBootPhaseCount> frames_{};
};

class ClientBoot {
 public:
  // `config` names the game's folders; the system's registration runs here.
  explicit ClientBoot(engine::EngineConfig config);
  ~ClientBoot();
  ClientBoot(const ClientBoot&) = delete;
  ClientBoot& operator=(const ClientBoot&) = delete;

  engine::Engine& engine() { return *engine_; }
  const BootTimeline& timeline() const { return timeline_; }
  // The plugin the boot scene's GameBoot launches (known after Start).
  const std::string& plugin() const { return plugin_; }

  // Hands a development game server ("host:port", empty: none) to the scripts.
  // Call before Start.
  void SetDevServer(const std::string& address);

  // Starts the engine on the boot scene. False with `error` set when the boot
  // scene is broken or has no GameBoot.
  bool Start(std::string& error);
  // The boot routine has handed over to the Lua host and that boot has ended.
  bool bootEnded() const;
  // The first plugin is loaded (its __main has run).
  bool launched() const;
  // Why the boot cannot go on, naming what is missing or broken; empty while it can.
  // Checked after Start and after each frame: the built-in UI did not load, the plugin
  // environment "LuaEnv/plugin.txt" did not make the table `plugins`, or the first
  // plugin's __main raised an error.
  std::string Fault();

 private:
  void OnBootStep(int step);
  void BuildBootScene();

  std::string plugin_;
  std::string dev_server_;
  std::unique_ptr<engine::Engine> engine_;
  BootTimeline timeline_;
  std::string scene_error_;
  bool plugin_launch_seen_ = false;  // the boot has run the plugin environment
  bool main_seen_ = false;           // the first plugin's __main has been called
  std::string fault_;
};

}  // namespace TarnClient
