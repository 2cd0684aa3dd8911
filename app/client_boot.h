#pragma once
// The client's boot: the engine over a game's data folder, the boot scene, the
// built-in UI and the Lua host with the first plugin, timed phase by phase.
//
//   ClientBoot boot(config, "resupdater");
//   if (!boot.Start(error)) ...;         // engine start and built-in UI, before the first frame
//   while (...) { boot.engine().Tick(dt); if (boot.timeline().finished()) ...; }
//
// The boot scene is the resource "Scenes/Boot": a JSON object tree, or an array of
// trees, read by the scene data reader when the engine builds its first scene.
// Its GameBoot component does the boot; the engine-start phase runs until the
// Lua host begins its binding (the boot scene, the built-in UI, the device ids
// and the cached manifests are part of it).

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"
#include "platform/engine/routines/routine.h"

namespace TarnClient {

constexpr const char* kBootSceneName = "Boot";
constexpr const char* kBootSceneResource = "Scenes/Boot";
constexpr const char* kDefaultPlugin = "resupdater";
// Player preference through which the client hands a development game server
// ("host:port") to the scripts; set at every start from --server, removed without it.
constexpr const char* kDevServerPref = "dev_server";

enum class BootPhase : int { EngineStart = 0, BundleLoading = 1, LuaBinding = 2, PluginLaunch = 3 };
constexpr int kBootPhaseCount = 4;
const char* BootPhaseName(BootPhase phase);

// Wall time and frames of each boot phase, from the engine's creation to the
// first plugin's __main. A phase may be entered more than once (bundles load
// before and after the Lua binding); its figures add up.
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
  ClientBoot(engine::EngineConfig config, std::string plugin);
  ~ClientBoot();
  ClientBoot(const ClientBoot&) = delete;
  ClientBoot& operator=(const ClientBoot&) = delete;

  engine::Engine& engine() { return *engine_; }
  const BootTimeline& timeline() const { return timeline_; }
  const std::string& plugin() const { return plugin_; }

  // Hands a development game server ("host:port", empty: none) to the scripts.
  // Call before Start.
  void SetDevServer(const std::string& address);

  // Starts the engine on the boot scene, whose GameBoot component loads the
  // built-in UI, shows the boot page and runs the boot routine to the Lua host's
  // boot. False with `error` set when the boot scene is missing or broken or has
  // no GameBoot. The plugin becomes the one the scene's GameBoot launches.
  bool Start(std::string& error);
  // The boot routine (with the Lua boot sequence) is still running.
  bool booting() const;
  // The first plugin is loaded (its __main has run).
  bool launched() const;

 private:
  void OnBootStep(int step);

  std::string plugin_;
  std::string dev_server_;
  std::unique_ptr<engine::Engine> engine_;
  BootTimeline timeline_;
  std::string scene_error_;
};

}  // namespace TarnClient
