/*
 * Ties the log processor to the engine's component callbacks. The object subscribes to the log
 * console while enabled, and queueing messages does not depend on the upload thread running. Start
 * or an explicit Initialize launches that thread; OnDestroy stops it and has the unsent batch
 * written to the cache file. The processor is made in the constructor, so it exists through every
 * callback.
 */
#include "logging/errors/log_collector.h"

#include <cstdlib>

#include "platform/engine/app/application.h"
#include "platform/engine/app/system_info.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"

namespace log_collector_detail {

std::string CachePath() { return engine::Application::persistentDataPath() + "/cache_exceptions.txt"; }

std::string CacheFilePath() {
  // Without this test an empty folder would turn into "/cache_exceptions.txt" at the file system
  // root.
  if (engine::Application::persistentDataPath().empty()) return {};
  return CachePath();
}

std::string Util::GetOSVersion() {
  return GetOSVersion(engine::Application::platform(), engine::SystemInfo::operatingSystem());
}

}  // namespace log_collector_detail

namespace {

// The user name of the process environment, when it has one.
std::optional<std::string> ProcessUserName() {
  // The first variable that is set and not empty wins; an empty one counts as missing.
  for (const char* key : {"USER", "LOGNAME", "USERNAME"}) {
    if (const char* value = std::getenv(key); value && *value) return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

LogCollector::LogCollector() : _processer(std::make_shared<LogProcesser>()) {}

LogCollector::~LogCollector() = default;

std::string LogCollector::CachePath() { return log_collector_detail::CachePath(); }

void LogCollector::Awake() { engine::DontDestroyOnLoad(GetSceneObject()); }

const engine::TypeInfo& LogCollector::RegisterType() {
  // These strings are the setting names that scene data uses; the static makes the registration
  // run once.
  static const engine::TypeInfo& type = engine::TypeBuilder<LogCollector>("LogCollector")
                                            .Base<engine::Behaviour>()
                                            .Serialized("postUrl", &LogCollector::postUrl)
                                            .Serialized("gameMode", &LogCollector::gameMode)
                                            .Serialized("gameVersion", &LogCollector::gameVersion)
                                            .Serialized("_autoStart", &LogCollector::_autoStart)
                                            .Done();
  return type;
}

void LogCollector::OnEnable() {
  if (_listener != 0) return;
  if (engine::LogConsole* console = engine::LogConsole::Current()) {
    // A weak pointer lets the processor go while the console still holds the callback; lock() then
    // keeps it alive for the length of one call.
    std::weak_ptr<LogProcesser> processer = _processer;
    _listener = console->AddThreadedListener(
        [processer](const std::string& text, const std::string& stack, engine::LogType type) {
          if (auto p = processer.lock()) p->Receive(text, stack, type);
        });
    // _console is set exactly when _listener is not 0, which OnDisable relies on before using the
    // pointer.
    if (_listener != 0) _console = console;
  }
}

void LogCollector::OnDisable() {
  if (_listener == 0) return;
  // The console subscribed to, which need not be the current one by now (ids are per console).
  // The engine tears its objects down before its console, so it is still alive here.
  _console->RemoveThreadedListener(_listener);
  _listener = 0;
  _console = nullptr;
}

void LogCollector::Start() {
  engine::Debug::Log("[LogCollector] Post url = " + postUrl);
  engine::Debug::Log("[LogCollector] Cache Path:" + CachePath());
  if (_autoStart) Initialize();
}

void LogCollector::OnDestroy() { _processer->Stop(); }

LogCollector::MetaInfos LogCollector::DefaultMeta() const {
  MetaInfos meta;
  meta.udid = engine::SystemInfo::deviceUniqueIdentifier();
  meta.os = engine::Application::platform();
  meta.deviceModel = engine::SystemInfo::deviceModel();
  meta.osVersion = Util::GetOSVersion();
  meta.machineName = engine::SystemInfo::deviceName();
  meta.deviceUserName = ProcessUserName();
  meta.gameMode = gameMode;
  meta.gameVersion = gameVersion;
  return meta;
}

void LogCollector::Initialize(std::optional<std::string> url, std::optional<MetaInfos> meta) {
  // A running upload keeps its url and facts; both arguments are dropped here.
  if (_processer->running()) return;
  if (!url) url = postUrl;
  if (!meta) meta = DefaultMeta();
  // The facts go in first, as the worker may post the cached batch in its first pass, right after
  // Start.
  _processer->ConfigMeta(std::move(meta));
  _processer->Start(*url);
}

void LogCollector::LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                      engine::LogType type) {
  _processer->Receive(condition, stackTrace, type);
}

void LogCollector::LogToFile(const std::string&) {}
