#pragma once
// LogCollector: a component (set up in the scene data) that keeps the error,
// assert and exception messages of a run, each distinct text once and at most
// 101, and uploads them from its own thread once a second as JSON batches with
// the device and game facts, by HTTP POST to `postUrl`. The batch still unsent
// when it is destroyed goes to "/cache_exceptions.txt" in the persistent data
// folder and is the first batch of the next run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "logging/errors/collector_util.h"
#include "logging/errors/log_processer.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/component.h"

namespace engine {
struct TypeInfo;
}

class LogCollector : public engine::Behaviour {
 public:
  using MetaInfos = log_collector_detail::MetaInfos;
  using LogProcesser = log_collector_detail::LogProcesser;
  using Util = log_collector_detail::Util;

  LogCollector();
  ~LogCollector() override;

  // Registers the component and its scene settings (postUrl, gameMode, gameVersion,
  // _autoStart) so that scene data can create it. Idempotent.
  static const engine::TypeInfo& RegisterType();

  // Settings from the scene.
  std::string postUrl;
  std::string gameMode;
  int64_t gameVersion = 0;
  bool _autoStart = true;

  // The persistent data folder followed by "/cache_exceptions.txt".
  static std::string CachePath();

  // Starts the upload to `url` (postUrl when not given) with `meta` (the device's and the
  // component's facts when not given). Does nothing while already running.
  void Initialize(std::optional<std::string> url = std::nullopt, std::optional<MetaInfos> meta = std::nullopt);
  // The engine's threaded log callback; safe from any thread.
  void LogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  void LogToFile(const std::string& log);

  LogProcesser& processer() { return *_processer; }
  // The facts Initialize sends when it is given none.
  MetaInfos DefaultMeta() const;

  // Engine callbacks.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Shared with the log listener, which may still be running on another thread.
  std::shared_ptr<LogProcesser> _processer;
  engine::LogConsole::ListenerId _listener = 0;
  engine::LogConsole* _console = nullptr;  // the console _listener belongs to
};
