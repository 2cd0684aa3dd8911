#include "script/script_types.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/config/runtime_player_build_configs.h"
#include "boot/data/io_util.h"
#include "boot/data/zip_util.h"
#include "boot/storage/storage_manager.h"
#include "core/core_types.h"
#include "core/loops/main_thread_runner.h"
#include "core/promise/promise.h"
#include "core/taskit/task_status.h"
#include "platform/engine/app/application.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/screen.h"
#include "platform/engine/app/system_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"
#include "script/lua_delegation.h"
#include "script/lua_tarn_event.h"

namespace Corvid {

namespace {

using engine::ScriptFunction;
using engine::TypeBuilder;
using engine::Value;
using Tarn::Task::Promise;
using ScriptFn = std::shared_ptr<ScriptFunction>;
using Bytes = std::shared_ptr<engine::ByteArray>;

constexpr const char* kEngine = engine::TypeRegistry::kEngineAssembly;

Value OptionalText(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
Value OptionalList(const std::optional<std::vector<std::string>>& list) {
  if (!list) return Value();
  std::vector<Value> items(list->begin(), list->end());
  return Value(std::make_shared<Tarn::Task::ValueArray>(std::move(items)));
}
std::span<const uint8_t> Span(const Bytes& b) {
  return b ? std::span<const uint8_t>(b->Bytes()) : std::span<const uint8_t>();
}

void RegisterCore() {
  using Resolver = Promise::PromiseResolver;
  TypeBuilder<Promise>("Tarn.Task.Promise")
      .StaticMethod("Create", [](ScriptFn f) { return Promise::Create(LuaDelegation::Make<void(Resolver)>(f)); })
      .StaticMethod("Create", [] { return Promise::Create(); })
      .Method("Then", [](Promise& p, ScriptFn ok) { return p.Then(LuaDelegation::PromiseHandler(ok)); })
      .Method("Then", [](Promise& p, ScriptFn ok, int32_t weight) {
        return p.Then(LuaDelegation::PromiseHandler(ok), weight);
      })
      .Method("Then", [](Promise& p, ScriptFn ok, ScriptFn err) {
        return p.Then(LuaDelegation::PromiseHandler(ok), LuaDelegation::PromiseHandler(err));
      })
      .Method("Then", [](Promise& p, ScriptFn ok, ScriptFn err, int32_t weight) {
        return p.Then(LuaDelegation::PromiseHandler(ok), LuaDelegation::PromiseHandler(err), weight);
      })
      .Method("Catch", [](Promise& p, ScriptFn err) { return p.Catch(LuaDelegation::PromiseHandler(err)); })
      .Method("OnProgress", [](Promise& p, ScriptFn f) { return p.OnProgress(LuaDelegation::Make<void(int32_t)>(f)); })
      .StaticMethod("Resolve", [](Value v) { return Promise::Resolve(v); })
      .StaticMethod("Reject", [](Value v) { return Promise::Reject(v); })
      .StaticMethod("WaitSeconds", [](float s) { return Promise::WaitSeconds(s); })
      .ReadOnly("state", [](const Promise& p) { return static_cast<int32_t>(p.state()); })
      .ReadOnly("result", [](const Promise& p) { return p.result(); })
      .ReadOnly("progress", [](const Promise& p) { return p.progress(); })
      .Done();
  TypeBuilder<Resolver>("Tarn.Task.Promise.PromiseResolver")
      .ValueType()
      .Method("Resolve", [](const Resolver& r, Value v) { r.Resolve(v); })
      .Method("Reject", [](const Resolver& r, Value v) { r.Reject(v); })
      .Method("UpdateProgress", [](const Resolver& r, int32_t p) { r.UpdateProgress(p); })
      .Done();
  TypeBuilder<MainThreadRunner>("MainThreadRunner")
      .Base<engine::Behaviour>()
      .StaticMethod("Run", [](ScriptFn f) { MainThreadRunner::Run(LuaDelegation::Make<void()>(f)); })
      .StaticMethod("RunOnNextFrame", [](ScriptFn f) { MainThreadRunner::RunOnNextFrame(LuaDelegation::Make<void()>(f)); })
      .StaticMethod("CheckInstance", &MainThreadRunner::CheckInstance)
      .Done();
  using VK::Taskit::TaskStatus;
  TypeBuilder<TaskStatus>("VK.Taskit.TaskStatus")
      .Enum("Idle", TaskStatus::Idle)
      .Enum("Pending", TaskStatus::Pending)
      .Enum("Active", TaskStatus::Active)
      .Enum("Completed", TaskStatus::Completed)
      .Enum("Archived", TaskStatus::Archived)
      .Done();
}

void RegisterBoot() {
  TypeBuilder<StorageManager>("StorageManager")
      .StaticMethod("GetFullPath", &StorageManager::GetFullPath)
      .StaticMethod("ExistFile", &StorageManager::ExistFile)
      .StaticMethod("WriteAllBytes",
                    [](std::string path, Bytes data) { StorageManager::WriteAllBytes(path, Span(data)); })
      .StaticMethod("ExistOrCreateDir", &StorageManager::ExistOrCreateDir)
      .StaticMethod("CreateNewGuid", &StorageManager::CreateNewGuid)
      .StaticMethod("CreateNewUUID", &StorageManager::CreateNewUUID)
      .StaticProperty("UDID", [] { return OptionalText(StorageManager::UDID()); }, nullptr)
      .StaticProperty("ADID", [] { return OptionalText(StorageManager::ADID()); }, nullptr)
      .StaticProperty("isDeviceIdsPrepared", &StorageManager::isDeviceIdsPrepared, nullptr)
      .Constant("PrefKeyOfUDID", std::string(StorageManager::PrefKeyOfUDID))
      .Done();
  TypeBuilder<IOUtil>("IOUtil")
      .StaticMethod("Exist", &IOUtil::Exist)
      .StaticMethod("WriteFile", &IOUtil::WriteFile)
      .StaticMethod("ReadFile", &IOUtil::ReadFile)
      .StaticMethod("ReadBytes", [](std::string path) { return std::make_shared<engine::ByteArray>(IOUtil::ReadBytes(path)); })
      .Done();
  TypeBuilder<ZipUtil>("ZipUtil")
      .StaticMethod("Compress",
                    [](Bytes data) -> Bytes {
                      auto out = ZipUtil::Compress(Span(data));
                      return out ? std::make_shared<engine::ByteArray>(std::move(*out)) : nullptr;
                    })
      .StaticMethod("Decompress",
                    [](Bytes data) { return std::make_shared<engine::ByteArray>(ZipUtil::Decompress(Span(data))); })
      .StaticMethod("DecompressToString",
                    [](Bytes data, std::string encoding) { return ZipUtil::DecompressToString(Span(data), encoding); })
      .Done();
  using ContinuousBuilder::Standard::RuntimePlayerBuildConfigs;
  TypeBuilder<RuntimePlayerBuildConfigs>("ContinuousBuilder.Standard.RuntimePlayerBuildConfigs")
      .Constant("DEFAULT_BUILTIN_PATH", std::string(RuntimePlayerBuildConfigs::DEFAULT_BUILTIN_PATH))
      .StaticProperty("exists", &RuntimePlayerBuildConfigs::exists, nullptr)
      .StaticProperty("versionName", [] { return OptionalText(RuntimePlayerBuildConfigs::versionName()); }, nullptr)
      .StaticProperty("versionCode", &RuntimePlayerBuildConfigs::versionCode, nullptr)
      .StaticProperty("variants", [] { return OptionalList(RuntimePlayerBuildConfigs::variants()); }, nullptr)
      .StaticProperty("dimensions", [] { return OptionalList(RuntimePlayerBuildConfigs::dimensions()); }, nullptr)
      .StaticMethod("GetProperty", [](std::string key) { return RuntimePlayerBuildConfigs::GetProperty(key); })
      .StaticMethod("GetVariantInDimension",
                    [](std::string d) { return OptionalText(RuntimePlayerBuildConfigs::GetVariantInDimension(d)); })
      .Done();
}

void RegisterEngineStatics() {
  using namespace engine;
  TypeBuilder<Application>("TarnEngine.Application").Assembly(kEngine)
      .StaticMethod("Quit", &Application::Quit)
      .StaticMethod("OpenURL", &Application::OpenURL)
      .StaticProperty("platform", &Application::platform, nullptr)
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform, nullptr)
      .StaticProperty("isEditor", &Application::isEditor, nullptr)
      .StaticProperty("isPlaying", &Application::isPlaying, nullptr)
      .StaticProperty("persistentDataPath", &Application::persistentDataPath, nullptr)
      .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath, nullptr)
      .StaticProperty("temporaryCachePath", &Application::temporaryCachePath, nullptr)
      .StaticProperty("version", &Application::version, nullptr)
      .StaticProperty("productName", &Application::productName, nullptr)
      .StaticProperty("systemLanguage", &Application::systemLanguage, nullptr)
      .Done();
  TypeBuilder<Time>("TarnEngine.Time").Assembly(kEngine)
      .StaticProperty("frameCount", &Time::frameCount, nullptr)
      .StaticProperty("deltaTime", &Time::deltaTime, nullptr)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime, nullptr)
      .StaticProperty("time", &Time::time, nullptr)
      .StaticProperty("unscaledTime", &Time::unscaledTime, nullptr)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup, nullptr)
      .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
      .Done();
  TypeBuilder<Debug>("TarnEngine.Debug").Assembly(kEngine)
      .StaticMethod("Log", [](Value v) { Debug::Log(v.ToString()); })
      .StaticMethod("LogWarning", [](Value v) { Debug::LogWarning(v.ToString()); })
      .StaticMethod("LogError", [](Value v) { Debug::LogError(v.ToString()); })
      .Done();
  TypeBuilder<PlayerPrefs>("TarnEngine.PlayerPrefs").Assembly(kEngine)
      .StaticMethod("GetString", [](std::string k) { return PlayerPrefs::GetString(k); })
      .StaticMethod("GetString", [](std::string k, std::string d) { return PlayerPrefs::GetString(k, d); })
      .StaticMethod("GetInt", [](std::string k) { return PlayerPrefs::GetInt(k); })
      .StaticMethod("GetInt", [](std::string k, int32_t d) { return PlayerPrefs::GetInt(k, d); })
      .StaticMethod("GetFloat", [](std::string k) { return PlayerPrefs::GetFloat(k); })
      .StaticMethod("GetFloat", [](std::string k, float d) { return PlayerPrefs::GetFloat(k, d); })
      .StaticMethod("SetString", &PlayerPrefs::SetString)
      .StaticMethod("SetInt", &PlayerPrefs::SetInt)
      .StaticMethod("SetFloat", &PlayerPrefs::SetFloat)
      .StaticMethod("HasKey", &PlayerPrefs::HasKey)
      .StaticMethod("DeleteKey", &PlayerPrefs::DeleteKey)
      .StaticMethod("DeleteAll", &PlayerPrefs::DeleteAll)
      .StaticMethod("Save", &PlayerPrefs::Save)
      .Done();
  TypeBuilder<Screen>("TarnEngine.Screen").Assembly(kEngine)
      .StaticProperty("width", &Screen::width, nullptr)
      .StaticProperty("height", &Screen::height, nullptr)
      .StaticProperty("dpi", &Screen::dpi, nullptr)
      .Done();
  TypeBuilder<SystemInfo>("TarnEngine.SystemInfo").Assembly(kEngine)
      .StaticProperty("deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier, nullptr)
      .StaticProperty("deviceModel", &SystemInfo::deviceModel, nullptr)
      .StaticProperty("deviceName", &SystemInfo::deviceName, nullptr)
      .StaticProperty("operatingSystem", &SystemInfo::operatingSystem, nullptr)
      .StaticProperty("systemMemorySize", &SystemInfo::systemMemorySize, nullptr)
      .StaticProperty("graphicsDeviceName", &SystemInfo::graphicsDeviceName, nullptr)
      .Done();
  // Wait objects a script routine yields.
  TypeBuilder<NextFrame>("TarnEngine.WaitForNextFrame").Assembly(kEngine).ValueType().Constructor<>().Done();
  TypeBuilder<EndOfFrame>("TarnEngine.WaitForEndOfFrame").Assembly(kEngine).ValueType().Constructor<>().Done();
  TypeBuilder<WaitForSeconds>("TarnEngine.WaitForSeconds").Assembly(kEngine).ValueType()
      .Constructor<float>({"seconds"})
      .Field("seconds", &WaitForSeconds::seconds)
      .Done();
  TypeBuilder<WaitForSecondsRealtime>("TarnEngine.WaitForSecondsRealtime").Assembly(kEngine).ValueType()
      .Constructor<float>({"time"})
      .Field("waitTime", &WaitForSecondsRealtime::seconds)
      .Done();
}

// A base-library list as a boxed vector: scripts change it in place through its methods.
template <class T>
void RegisterList(const char* name) {
  using L = std::vector<T>;
  auto check = [](const L& l, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= l.size()) throw engine::ArgumentOutOfRangeError();
  };
  TypeBuilder<L>(name)
      .Assembly(engine::TypeRegistry::kCoreAssembly)
      .template Constructor<>()
      .ReadOnly("Count", [](const L& l) { return static_cast<int32_t>(l.size()); })
      .Method("Add", [](L& l, T v) { l.push_back(std::move(v)); })
      .Method("Clear", [](L& l) { l.clear(); })
      .Method("Contains", [](const L& l, T v) { return std::find(l.begin(), l.end(), v) != l.end(); })
      .Method("RemoveAt", [check](L& l, int32_t i) {
        check(l, i);
        l.erase(l.begin() + i);
      })
      .Method("getItem", [check](const L& l, int32_t i) {
        check(l, i);
        return l[static_cast<size_t>(i)];
      })
      .Method("setItem", [check](L& l, int32_t i, T v) {
        check(l, i);
        l[static_cast<size_t>(i)] = std::move(v);
      })
      .Done();
}

// Event bindings over the engine's UI events, by argument type.
template <class... A>
void RegisterEvent(const std::string& binding_name) {
  LuaTarnEvent<engine::UIEvent<A...>, A...>::RegisterType(binding_name);
}

void RegisterEvents() {
  RegisterEvent<>("LuaTarnEvent_void");
  RegisterEvent<bool>("LuaTarnEvent_bool");
  RegisterEvent<float>("LuaTarnEvent_float");
  RegisterEvent<int32_t>("LuaTarnEvent_int");
  RegisterEvent<std::string>("LuaTarnEvent_string");
}

}  // namespace

void RegisterScriptTypes() {
  static const bool done = [] {
    engine::RegisterEngineTypes();
    CoreUtilities::RegisterCoreTypes();
    RegisterCore();
    RegisterBoot();
    RegisterEngineStatics();
    RegisterEvents();
    RegisterList<int32_t>("ListInt");
    RegisterList<std::string>("ListString");
    return true;
  }();
  (void)done;
}

}  // namespace Corvid
