#include "script/script_types.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/config/runtime_player_build_configs.h"
#include "boot/xassets/bundle_group.h"
#include "boot/data/io_util.h"
#include "boot/data/memory_cache.h"
#include "boot/data/zip_util.h"
#include "boot/storage/storage_manager.h"
#include "core/core_types.h"
#include "core/loops/main_thread_runner.h"
#include "core/promise/promise.h"
#include "core/taskit/dependency.h"
#include "core/taskit/task_manager.h"
#include "core/taskit/task_status.h"
#include "logging/log4tarn/log_factory.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/custom_format.h"
#include "platform/engine/base/format.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/routines/async_operation.h"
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
#include "script/lua_host_types.h"
#include "script/lua_tarn_event.h"
#include "script/property_events.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_vm.h"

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

void RegisterTaskit();

// The elements of a script sequence held as a value: a host array, or a Lua
// table read as a sequence (1..#t). `from_lua` gets each element's stack index
// while the table is pushed, `from_host` each host value.
template <class FromLua, class FromHost>
void EachOf(const Value& v, const char* what, FromLua from_lua, FromHost from_host) {
  if (v.IsNull()) throw engine::ArgumentNullError(what);
  if (auto a = v.AsHost<Tarn::Task::ValueArray>()) {
    for (const Value& e : a->values) from_host(e);
    return;
  }
  auto t = v.AsHost<luabind::LuaValueRef>();
  lua_State* L = t ? t->ref.State() : nullptr;
  if (!L) throw engine::ArgumentError(std::string("a sequence expected for ") + what, what);
  const int top = lua_gettop(L);
  t->ref.Push();
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    throw engine::ArgumentError(std::string("a sequence expected for ") + what, what);
  }
  const int n = static_cast<int>(lua_objlen(L, -1));
  try {
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, top + 1, i);
      from_lua(L, lua_gettop(L));
      lua_settop(L, top + 1);
    }
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
}

// Task weights from a script: a sequence of numbers.
std::vector<float> WeightsOf(const Value& v) {
  std::vector<float> out;
  EachOf(
      v, "weights",
      [&out](lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) throw engine::ArgumentError("a weight must be a number", "weights");
        out.push_back(static_cast<float>(lua_tonumber(L, index)));
      },
      [&out](const Value& e) {
        if (e.Is<float>()) out.push_back(e.As<float>());
        else if (e.Is<double>()) out.push_back(static_cast<float>(e.As<double>()));
        else if (e.Is<int32_t>()) out.push_back(static_cast<float>(e.As<int32_t>()));
        else throw engine::ArgumentError("a weight must be a number", "weights");
      });
  return out;
}

void RegisterCore() {
  using Resolver = Promise::PromiseResolver;
  auto executor = [](const ScriptFn& f) {
    return f ? LuaDelegation::Make<void(Resolver)>(f) : Promise::PromiseAction();
  };
  auto handler = [](const ScriptFn& f) { return LuaDelegation::PromiseHandler(f); };
  using Tasks = std::vector<Promise::PromiseTask>;
  // Arrays of values (Promise.All's result, object[] results) cross to scripts as plain tables.
  TypeBuilder<Tarn::Task::ValueArray>("System.Object[]")
      .Assembly(engine::TypeRegistry::kCoreAssembly)
      .ScriptArray([](const Tarn::Task::ValueArray& a) -> const std::vector<Value>& { return a.values; })
      .Done();
  TypeBuilder<Promise>("Tarn.Task.Promise")
      // Promise(executor) and Promise(): what Create does, as the constructor.
      .Factory<ScriptFn>([executor](ScriptFn f) { return Promise::Create(executor(f)); }, {"action"})
      .Factory<>([] { return Promise::Create(); })
      .StaticMethod("Create", [executor](ScriptFn f) { return Promise::Create(executor(f)); }, {"action"})
      .StaticMethod("Create", [] { return Promise::Create(); })
      .Method("Then", [handler](Promise& p, ScriptFn ok, ScriptFn err, int32_t weight, bool syncMode) {
        return p.Then(handler(ok), handler(err), weight, syncMode);
      }, {"onSuccess", "onError", "progressWeight", "syncMode"})
      .StaticMethod("Race", [](Tasks tasks) { return Promise::Race(tasks); }, {"taskes"})
      .StaticMethod("Sequence", [](Tasks tasks) { return Promise::Sequence(tasks); }, {"taskes"})
      .StaticMethod("Sequence", [](Tasks tasks, Value weights) {
        if (weights.IsNull()) return Promise::Sequence(tasks, nullptr);
        return Promise::Sequence(tasks, WeightsOf(weights));
      }, {"taskes", "weights"})
      .StaticMethod("Sequence", [](std::function<Promise::Ptr(Value)> provider) {
        if (!provider) throw engine::ArgumentNullError("promiseProvider");
        return Promise::Sequence(std::move(provider));
      }, {"promiseProvider"})
      .StaticMethod("All", [](Tasks tasks) { return Promise::All(tasks); }, {"tasks"})
      .ReadOnly("keepWaiting", [](Promise& p) { return p.KeepWaiting(); })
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
  RegisterTaskit();
}


// Tasks, their manager and the default dependency, as shared host objects.
void RegisterTaskit() {
  using namespace VK::Taskit;
  TypeBuilder<DefaultDependency>("VK.Taskit.DefaultDependency")
      .Constructor<std::string>({"name"})
      .Method("IsActive", &DefaultDependency::IsActive)
      .Method("SetActive", &DefaultDependency::SetActive, {"active"})
      .Method("OnceActive", &DefaultDependency::OnceActive, {"action"})
      .Property("name", [](const DefaultDependency& d) { return d.name(); },
                [](DefaultDependency& d, std::string n) { d.set_name(std::move(n)); })
      .Done();
  TypeBuilder<Task>("VK.Taskit.Task")
      .ReadOnly("taskId", &Task::taskId)
      .Property("status", &Task::status, &Task::set_status)
      .Method("On", &Task::On, {"status", "action"})
      .Method("Once", &Task::Once, {"status", "action"})
      .Method("Off", &Task::Off, {"status", "action"})
      .Method("AddDependency", &Task::AddDependency, {"dep"})
      .Method("RemoveDependency", &Task::RemoveDependency, {"dep"})
      .Method("ContainsDependencyWithName", &Task::ContainsDependencyWithName, {"name"})
      .Method("Start", &Task::Start)
      .Method("Active", &Task::Active)
      .Method("Complete", &Task::Complete)
      .Method("Archive", &Task::Archive)
      .Method("CheckDependencies", &Task::CheckDependencies)
      .Done();
  TypeBuilder<TaskManager>("VK.Taskit.TaskManager")
      .Constructor<std::string>({"name"})
      .Method("EnsureTask", &TaskManager::EnsureTask, {"taskId"})
      .Method("TryGetTask", &TaskManager::TryGetTask, {"taskId"})
      .Method("GetTaskStatus", &TaskManager::GetTaskStatus, {"taskId"})
      .Method("InternalSetTaskStatus", &TaskManager::InternalSetTaskStatus, {"taskId", "status"})
      .Method("On", &TaskManager::On, {"status", "onTaskChangedTo"})
      .Method("Once", &TaskManager::Once, {"status", "onTaskChangedTo"})
      .Method("Off", &TaskManager::Off, {"status", "onTaskChangedTo"})
      .Method("ArchiveTask", &TaskManager::ArchiveTask, {"taskId"})
      .Method("IsTaskArchived", &TaskManager::IsTaskArchived, {"taskId"})
      .Method("AssertNotArchived", &TaskManager::AssertNotArchived, {"taskId"})
      .ReadOnly("name", [](const TaskManager& m) { return m.name(); })
      .Done();
}

// The loggers scripts reach: of the conditional logger only the calls that
// are never compiled out, its inner logger and its three level flags.
void RegisterLogging() {
  using namespace VK::Log4Tarn;
  TypeBuilder<ULogger>("VK.Log4Tarn.ULogger")
      .Method("Debug", [](ULogger& l, Value m) { l.Debug(m); })
      .Method("Info", [](ULogger& l, Value m) { l.Info(m); })
      .Method("Warn", [](ULogger& l, Value m) { l.Warn(m); })
      .Method("Error", [](ULogger& l, Value m) { l.Error(m); })
      .Method("Fatal", [](ULogger& l, Value m) { l.Fatal(m); })
      .ReadOnly("catagory", [](const ULogger& l) { return l.catagory(); })
      .Done();
  TypeBuilder<ConditionalLogger>("VK.Log4Tarn.ConditionalLogger")
      .Constant("isDebugDefined", ConditionalLogger::isDebugDefined)
      .Constant("isInfoDefined", ConditionalLogger::isInfoDefined)
      .Constant("isWarnDefined", ConditionalLogger::isWarnDefined)
      .Method("Error", [](ConditionalLogger& l, Value m) { l.Error(m); }, {"message"})
      .Method("Fatal", [](ConditionalLogger& l, Value m) { l.Fatal(m); }, {"message"})
      .ReadOnly("innerLogger", &ConditionalLogger::innerLogger)
      .Done();
  TypeBuilder<LogFactory>("VK.Log4Tarn.LogFactory")
      .StaticMethod("GetLogger", [] { return LogFactory::GetLogger(); })
      .StaticMethod("GetLogger", [](std::string c) { return LogFactory::GetLogger(c); }, {"catagory"})
      .StaticMethod("GetConditionalLogger", [] { return &LogFactory::GetConditionalLogger(); })
      .StaticMethod("GetConditionalLogger", [](std::string c) { return &LogFactory::GetConditionalLogger(c); },
                    {"catagory"})
      .StaticMethod("Configurate", &LogFactory::Configurate, {"configJSONText"})
      .StaticMethod("ConfigurateAtResources", &LogFactory::ConfigurateAtResources, {"file"})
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
      .Constant("IOS_EMPTY_ADID", std::string(StorageManager::IOS_EMPTY_ADID))
      .StaticProperty("Root", &StorageManager::Root, [](std::string root) { StorageManager::SetRoot(std::move(root)); })
      .StaticMethod("ExistOrCreateRoot", &StorageManager::ExistOrCreateRoot)
      .StaticMethod("ExistOrCreateDirAbsolutely", &StorageManager::ExistOrCreateDirAbsolutely, {"path"})
      .StaticMethod("IntToBytes",
                    [](int32_t v) { return std::make_shared<engine::ByteArray>(StorageManager::IntToBytes(v)); },
                    {"value"})
      .StaticMethod("BytesToInt",
                    [](Bytes b) {
                      if (!b) throw engine::ArgumentNullError("bytes");
                      if (b->Size() < 4) throw engine::ArgumentError("the array must hold at least four bytes", "bytes");
                      return StorageManager::BytesToInt(Span(b));
                    },
                    {"bytes"})
      .StaticMethod("PrepareDeviceIDs",
                    [](ScriptFn f) {
                      StorageManager::PrepareDeviceIDs(f ? LuaDelegation::Make<void()>(f) : std::function<void()>([] {}));
                    },
                    {"callback"})
      .StaticMethod("RequestADIDAsync",
                    [](ScriptFn f) {
                      auto call = f ? LuaDelegation::Make<void(Value)>(f) : std::function<void(Value)>([](Value) {});
                      StorageManager::RequestADIDAsync([call](std::optional<std::string> id) { call(OptionalText(id)); });
                    },
                    {"callback"})
      .StaticMethod("UpdateUDIDTo", &StorageManager::UpdateUDIDTo, {"udid"})
      .StaticMethod("SaveUDIDToPrefs", &StorageManager::SaveUDIDToPrefs, {"udid"})
      .StaticMethod("GenerateRandomUDIDToPrefs", &StorageManager::GenerateRandomUDIDToPrefs)
      .Done();
  TypeBuilder<MemoryCache>("MemoryCache")
      .StaticMethod("Set", [](std::string k, Value v) { MemoryCache::Set(k, std::move(v)); }, {"key", "value"})
      .StaticMethod("Get", [](std::string k) { return MemoryCache::Get(k); }, {"key"})
      .StaticMethod("Get", [](std::string k, Value d) { return MemoryCache::Get(k, std::move(d)); },
                    {"key", "defaultValue"})
      .StaticMethod("SetBoolean", &MemoryCache::SetBoolean, {"key", "value"})
      .StaticMethod("GetBoolean", [](std::string k) { return MemoryCache::GetBoolean(k); }, {"key"})
      .StaticMethod("GetBoolean", [](std::string k, bool d) { return MemoryCache::GetBoolean(k, d); },
                    {"key", "defaultValue"})
      .StaticMethod("Contains", &MemoryCache::Contains, {"key"})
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
      // (dimensions, variants, versionName, versionCode, properties): properties a
      // DictStrObj or nil.
      .Factory<std::vector<std::string>, std::vector<std::string>, Value, int32_t, Value>(
          [](std::vector<std::string> dims, std::vector<std::string> vars, Value name, int32_t code, Value props) {
            RuntimePlayerBuildConfigs::Properties properties;
            if (auto boxed = props.AsHost<engine::Boxed<RuntimePlayerBuildConfigs::Properties>>()) {
              properties = boxed->Get();
            } else if (!props.IsNull()) {
              throw engine::ArgumentError("properties must be a DictStrObj", "properties");
            }
            std::optional<std::string> version;
            if (!name.IsNull()) version = name.ToString();
            return std::make_shared<RuntimePlayerBuildConfigs>(std::move(dims), std::move(vars), std::move(version),
                                                               code, std::move(properties));
          },
          {"dimensions", "variants", "versionName", "versionCode", "properties"})
      .StaticProperty("Default", &RuntimePlayerBuildConfigs::Default, nullptr)
      .StaticMethod("DeserializeFromJson", &RuntimePlayerBuildConfigs::DeserializeFromJson, {"jsonText"})
      .Method("ToJsonString", &RuntimePlayerBuildConfigs::ToJsonString)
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
  TypeBuilder<Resources>("TarnEngine.Resources").Assembly(kEngine)
      .StaticMethod("Load", [](std::string path) { return Resources::Load<TextAsset>(path); }, {"path"})
      .StaticMethod("LoadText", [](std::string path) { return OptionalText(Resources::LoadText(path)); }, {"path"})
      .StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets)
      .Done();
  // Wait objects a script routine yields.
  // An operation a script makes waits until the script calls Finish (with
  // SetProgress on the way), or, handed to Run, until the engine's next frame.
  TypeBuilder<AsyncOperation>("TarnEngine.AsyncOperation").Assembly(kEngine)
      .Constructor<>()
      .ReadOnly("isDone", &AsyncOperation::IsDone)
      .ReadOnly("progress", &AsyncOperation::Progress)
      .Property("priority", &AsyncOperation::Priority, &AsyncOperation::SetPriority)
      .Property("allowSceneActivation", &AsyncOperation::AllowSceneActivation, &AsyncOperation::SetAllowSceneActivation)
      .Method("add_completed", [](AsyncOperation& op, std::function<void(std::shared_ptr<AsyncOperation>)> f) {
        if (!f) return;
        op.AddCompleted([f](AsyncOperation& done) {
          f(std::static_pointer_cast<AsyncOperation>(done.shared_from_this()));
        });
      }, {"callback"})
      .Method("Finish", &AsyncOperation::Finish)
      .Method("SetProgress", &AsyncOperation::SetProgress, {"progress"})
      .StaticMethod("Run", [](std::shared_ptr<AsyncOperation> op) {
        if (!op) throw engine::ArgumentNullError("op");
        AsyncOperation::Run(op);
      }, {"op"})
      .Done();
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
  TypeBuilder<L> b(name);
  b.Assembly(engine::TypeRegistry::kCoreAssembly)
      .template Constructor<>()
      .ReadOnly("Count", [](const L& l) { return static_cast<int32_t>(l.size()); })
      .Method("Add", [](L& l, T v) { l.push_back(std::move(v)); })
      .Method("Clear", [](L& l) { l.clear(); })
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
      });
  if constexpr (std::equality_comparable<T>) {
    b.Method("Contains", [](const L& l, T v) { return std::find(l.begin(), l.end(), v) != l.end(); });
  }
  b.Done();
}

// A base-library dictionary (insertion-ordered) as a boxed map.
template <class K, class V>
void RegisterDict(const char* name) {
  using D = engine::OrderedMap<K, V>;
  TypeBuilder<D>(name)
      .Assembly(engine::TypeRegistry::kCoreAssembly)
      .template Constructor<>()
      .ReadOnly("Count", [](const D& d) { return static_cast<int32_t>(d.Count()); })
      .Method("Add", [](D& d, K k, V v) { d.Add(k, std::move(v)); })
      .Method("ContainsKey", [](const D& d, K k) { return d.Find(k) != nullptr; })
      .Method("Remove", [](D& d, K k) { return d.Remove(k); })
      .Method("Clear", [](D& d) { d.Clear(); })
      .Method("TryGetValue", [](const D& d, K k, engine::Out<V>& out) { return d.TryGetValue(k, out.value); })
      .Method("getItem", [](const D& d, K k) -> V {
        if (const V* v = d.Find(k)) return *v;
        throw engine::KeyNotFoundError();
      })
      .Method("setItem", [](D& d, K k, V v) { d.Set(k, std::move(v)); })
      .Done();
}

// Ticks of 100 ns, as the base library counts time spans.
struct TimeSpan {
  TimeSpan() = default;
  explicit TimeSpan(int64_t t) : ticks(t) {}
  TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
      : ticks((int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds) * kPerSecond) {}
  int64_t ticks = 0;
  static constexpr int64_t kPerMs = 10'000;
  static constexpr int64_t kPerSecond = 1000 * kPerMs;
  static TimeSpan FromSeconds(double s) {
    if (!(std::fabs(s) < 9.2e11)) throw engine::ArgumentOutOfRangeError();
    return TimeSpan(static_cast<int64_t>(std::llround(s * kPerSecond)));
  }
  bool operator==(const TimeSpan&) const = default;
  std::string ToString() const { return engine::Format("{0}", static_cast<double>(ticks) / kPerSecond); }
};

using engine::DateTime;
std::chrono::system_clock::duration Duration(TimeSpan t) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(t.ticks * 100));
}
TimeSpan Between(const DateTime& a, const DateTime& b) {
  return TimeSpan(std::chrono::duration_cast<std::chrono::nanoseconds>(a.ToTimePoint() - b.ToTimePoint()).count() / 100);
}
DateTime Plus(const DateTime& d, TimeSpan t) {
  DateTime out = DateTime::FromTimePoint(d.ToTimePoint() + Duration(t));
  out.utc_offset_minutes = d.utc_offset_minutes;
  return out;
}

void RegisterBaseLibrary() {
  const char* core = engine::TypeRegistry::kCoreAssembly;
  TypeBuilder<TimeSpan>("System.TimeSpan")
      .Assembly(core)
      .ValueType()
      .Constructor<int32_t, int32_t, int32_t>({"hours", "minutes", "seconds"})
      .StaticMethod("FromSeconds", [](double s) { return TimeSpan::FromSeconds(s); }, {"value"})
      .StaticMethod("FromMilliseconds", [](double ms) { return TimeSpan::FromSeconds(ms / 1000); }, {"value"})
      .ReadOnly("Ticks", [](const TimeSpan& t) { return t.ticks; })
      .ReadOnly("TotalSeconds", [](const TimeSpan& t) { return static_cast<double>(t.ticks) / TimeSpan::kPerSecond; })
      .ReadOnly("TotalMilliseconds", [](const TimeSpan& t) { return static_cast<double>(t.ticks) / TimeSpan::kPerMs; })
      .ReadOnly("Days", [](const TimeSpan& t) { return static_cast<int32_t>(t.ticks / (86400 * TimeSpan::kPerSecond)); })
      .ReadOnly("Hours", [](const TimeSpan& t) { return static_cast<int32_t>(t.ticks / (3600 * TimeSpan::kPerSecond) % 24); })
      .ReadOnly("Minutes", [](const TimeSpan& t) { return static_cast<int32_t>(t.ticks / (60 * TimeSpan::kPerSecond) % 60); })
      .ReadOnly("Seconds", [](const TimeSpan& t) { return static_cast<int32_t>(t.ticks / TimeSpan::kPerSecond % 60); })
      .StaticMethod("op_Addition", [](TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); })
      .StaticMethod("op_Subtraction", [](TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); })
      .StaticMethod("op_Equality", [](TimeSpan a, TimeSpan b) { return a.ticks == b.ticks; })
      .StaticMethod("op_LessThan", [](TimeSpan a, TimeSpan b) { return a.ticks < b.ticks; })
      .StaticMethod("op_GreaterThan", [](TimeSpan a, TimeSpan b) { return a.ticks > b.ticks; })
      .Done();
  TypeBuilder<DateTime>("System.DateTime")
      .Assembly(core)
      .ValueType()
      // Checked like the constructor it stands for: a field out of range is an argument error.
      .StaticMethod("New", [](int32_t y, int32_t m, int32_t d) { return DateTime::Make(y, m, d); },
                    {"year", "month", "day"})
      .StaticMethod("New", [](int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
        return DateTime::Make(y, mo, d, h, mi, s);
      }, {"year", "month", "day", "hour", "minute", "second"})
      .StaticProperty("Now", [] {
        DateTime d = DateTime::FromTimePoint(engine::Clock::Now());
        d.utc_offset_minutes = static_cast<int>(engine::Clock::UtcOffset().count() / 60);
        return d;
      }, nullptr)
      .StaticProperty("UtcNow", [] {
        DateTime d = DateTime::FromTimePoint(engine::Clock::UtcNow());
        d.utc_offset_minutes = 0;
        return d;
      }, nullptr)
      .ReadOnly("Year", [](const DateTime& d) { return d.year; })
      .ReadOnly("Month", [](const DateTime& d) { return d.month; })
      .ReadOnly("Day", [](const DateTime& d) { return d.day; })
      .ReadOnly("Hour", [](const DateTime& d) { return d.hour; })
      .ReadOnly("Minute", [](const DateTime& d) { return d.minute; })
      .ReadOnly("Second", [](const DateTime& d) { return d.second; })
      .ReadOnly("Millisecond", [](const DateTime& d) { return static_cast<int32_t>(d.nanosecond / 1'000'000); })
      .ReadOnly("DayOfWeek", [](const DateTime& d) { return static_cast<int32_t>(d.DayOfWeek()); })
      .ReadOnly("Date", [](const DateTime& d) { return d.Date(); })
      .Method("AddSeconds", [](const DateTime& d, double s) { return Plus(d, TimeSpan::FromSeconds(s)); })
      .Method("AddMilliseconds", [](const DateTime& d, double ms) { return Plus(d, TimeSpan::FromSeconds(ms / 1000)); })
      .Method("AddDays", [](const DateTime& d, double days) { return Plus(d, TimeSpan::FromSeconds(days * 86400)); })
      .Method("Add", [](const DateTime& d, TimeSpan t) { return Plus(d, t); })
      .Method("Subtract", [](const DateTime& a, DateTime b) { return Between(a, b); })
      .Method("Format", [](const DateTime& d, std::string f) { return engine::FormatDateTime(d, f); }, {"format"})
      .StaticMethod("op_Subtraction", [](DateTime a, DateTime b) { return Between(a, b); })
      .StaticMethod("op_Addition", [](DateTime a, TimeSpan t) { return Plus(a, t); })
      .StaticMethod("op_Equality", [](DateTime a, DateTime b) { return Between(a, b).ticks == 0; })
      .StaticMethod("op_LessThan", [](DateTime a, DateTime b) { return Between(a, b).ticks < 0; })
      .StaticMethod("op_GreaterThan", [](DateTime a, DateTime b) { return Between(a, b).ticks > 0; })
      .Done();
  RegisterList<int32_t>("ListInt");
  RegisterList<std::string>("ListString");
  RegisterList<Promise::PromiseTask>("ListPromiseTask");
  RegisterDict<int32_t, std::string>("DictIntStr");
  RegisterDict<std::string, std::string>("DictStr");
  RegisterDict<std::string, Value>("DictStrObj");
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
  UDesign::PropertyIntValueChangedEvent::RegisterType();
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
    RegisterLogging();
    RegisterBaseLibrary();
    Tarn::XAssets::RegisterXAssetsTypes();
    RegisterLuaHostTypes();
    return true;
  }();
  (void)done;
}

}  // namespace Corvid
