/*
 * Describes the Lua-facing host classes to the engine's type registry through chains of
 * TypeBuilder calls, each closed by Done. The helpers ahead of them convert between script values
 * and host containers: ArrayOf outward, StringsOf and UrlMapOf inward, LaunchCallbackOf for
 * functions. An unset optional crosses as null and null comes back as an unset optional, so "not
 * set" stays distinct from "empty". RegisterLuaHostTypes is the single entry point and does its
 * work once.
 */
#include "script/lua_host_types.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/luabind/lua_ref.h"
#include "script/lua_comp_behaviour.h"
#include "script/lua_coroutine.h"
#include "script/lua_delegation.h"
#include "script/lua_manager.h"

namespace Corvid {

namespace {

using engine::TypeBuilder;
using engine::Value;
using ScriptFn = std::shared_ptr<engine::ScriptFunction>;
using Options = LuaManager::LuaManagerBootOptions;
using Strings = std::vector<std::string>;

// An array for scripts: a host array, which crosses as a plain Lua table.
Value ArrayOf(std::vector<Value> values) { return Value(std::make_shared<Tarn::Task::ValueArray>(std::move(values))); }
Value ArrayOf(const Strings& items) { return ArrayOf(std::vector<Value>(items.begin(), items.end())); }

// A text array from a script value: a host array or a Lua sequence of texts (null stays null).
std::optional<Strings> StringsOf(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  Strings out;
  if (auto a = v.AsHost<Tarn::Task::ValueArray>()) {
    // Elements that are not texts are taken in their ToString form instead of being rejected.
    for (const Value& e : a->values) out.push_back(e.ToString());
    return out;
  }
  auto t = v.AsHost<luabind::LuaValueRef>();
  lua_State* L = t ? t->ref.State() : nullptr;
  if (!L) throw std::invalid_argument("an array of texts expected");
  t->ref.Push();
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw std::invalid_argument("an array of texts expected");
  }
  // The length counts only the sequence part, so named keys are not looked at: {"a", "b", x = "c"}
  // gives two texts.
  const int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    size_t len = 0;
    // lua_tolstring turns a number into text in its stack slot, which is only a copy of the
    // element; other types give null and are skipped. {"a", true, 7} gives "a" and "7". The length
    // is passed on so that a text with a zero byte inside stays whole.
    const char* s = lua_tolstring(L, -1, &len);
    if (s) out.emplace_back(s, len);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return out;
}

// name -> addresses from a Lua table (names in sorted order, for a stable configuration).
std::optional<std::vector<std::pair<std::string, Strings>>> UrlMapOf(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  auto t = v.AsHost<luabind::LuaValueRef>();
  lua_State* L = t ? t->ref.State() : nullptr;
  if (!L) throw std::invalid_argument("a table of address lists expected");
  std::vector<std::pair<std::string, Strings>> out;
  t->ref.Push();
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw std::invalid_argument("a table of address lists expected");
  }
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // The key's type is tested before lua_tostring touches it: converting a number key in place
    // would confuse the next lua_next. Entries with another kind of key, or whose value is not a
    // table, are skipped without an error.
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      Strings urls;
      const int n = static_cast<int>(lua_objlen(L, -1));
      for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        if (const char* s = lua_tostring(L, -1)) urls.emplace_back(s);
        lua_pop(L, 1);
      }
      out.emplace_back(lua_tostring(L, -2), std::move(urls));
    }
    // Drops the value but leaves the key, from which lua_next goes on.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// A null function gives a null callback, which LaunchRoutine tests before calling. Otherwise the
// script receives the message as a text, or a null value when there is none.
LuaManager::LaunchCallback LaunchCallbackOf(const ScriptFn& f) {
  if (!f) return nullptr;
  auto call = LuaDelegation::Make<void(Value)>(f);
  return [call](std::optional<std::string> message) { call(message ? Value(*message) : Value()); };
}

// Members that deal in optionals, lists, callbacks or output strings are bound through lambdas
// that convert them; others are bound by pointer.
void RegisterManager() {
  using Strategy = LuaManager::AssetBundlesLoadStrategy;
  TypeBuilder<Strategy>("LuaManager.AssetBundlesLoadStrategy")
      .Enum("CacheOrDownload", Strategy::CacheOrDownload)
      .Enum("CacheOnly", Strategy::CacheOnly)
      .Done();
  // assetbundleUrls can only be written: UrlMapOf turns the table into sorted pairs, and no
  // conversion back is given here.
  TypeBuilder<Options>("LuaManager.LuaManagerBootOptions")
      .Constructor<>()
      .Property("manifestUrls", [](const Options& o) { return o.manifestUrls ? ArrayOf(*o.manifestUrls) : Value(); },
                [](Options& o, Value v) { o.manifestUrls = StringsOf(v); })
      .Field("manifestVerion", &Options::manifestVerion)
      .WriteOnly("assetbundleUrls", [](Options& o, Value v) { o.assetbundleUrls = UrlMapOf(v); })
      .Field("loadStrategy", &Options::loadStrategy)
      .Property("launchPlugin", [](const Options& o) { return o.launchPlugin ? Value(*o.launchPlugin) : Value(); },
                [](Options& o, Value v) {
                  // Null clears the choice; any other value is stored as its ToString text.
                  o.launchPlugin = v.IsNull() ? std::nullopt : std::optional<std::string>(v.ToString());
                })
      .Done();
  // The handle a script gets back from Boot, AutoBoot, Setup and LaunchPlugin; isRunning lets it
  // poll for the end of that routine.
  TypeBuilder<engine::RoutineHandle>("TarnEngine.Coroutine")
      .Assembly(engine::TypeRegistry::kEngineAssembly)
      .ValueType()
      .ReadOnly("isRunning", [](const engine::RoutineHandle& h) { return h.IsRunning(); })
      .Done();
  // LaunchPlugin and UseFile are each registered twice under one name and differ in their number
  // of parameters. The search paths and the two auto-boot members also appear twice, once for
  // scripts and once through Serialized. Writing null to pluginSearchPathInEditor empties the
  // list, since that member is not optional.
  TypeBuilder<LuaManager>("LuaManager")
      .Base<engine::Behaviour>()
      .Constant("manifestName", std::string(LuaManager::manifestName))
      .Property("pluginSearchPathInEditor", [](const LuaManager& m) { return ArrayOf(m.pluginSearchPathInEditor); },
                [](LuaManager& m, Value v) { m.pluginSearchPathInEditor = StringsOf(v).value_or(Strings{}); })
      .Field("autoBoot", &LuaManager::autoBoot)
      .Field("autoBootPlugin", &LuaManager::autoBootPlugin)
      .Serialized("pluginSearchPathInEditor", &LuaManager::pluginSearchPathInEditor)
      .Serialized("autoBoot", &LuaManager::autoBoot)
      .Serialized("autoBootPlugin", &LuaManager::autoBootPlugin)
      .StaticMethod("Boot", [](std::shared_ptr<Options> o) { return LuaManager::Boot(std::move(o)); })
      .StaticMethod("AutoBoot", &LuaManager::AutoBoot)
      .StaticMethod("Setup", [](ScriptFn f) {
        // Without a script function the progress callback is an empty std::function, which
        // SetupRoutine checks for before each report.
        return LuaManager::Setup(f ? LuaDelegation::Make<void(float)>(f) : std::function<void(float)>());
      })
      .StaticProperty("isInited", &LuaManager::isInited, nullptr)
      .StaticMethod("LoadBundles", &LuaManager::LoadBundles)
      .StaticMethod("CheckIfDownloadRequiredAsync", &LuaManager::CheckIfDownloadRequiredAsync)
      .StaticMethod("LoadPluginEnv", &LuaManager::LoadPluginEnv)
      .StaticProperty("IsPluginEnvInited", &LuaManager::IsPluginEnvInited, nullptr)
      .StaticMethod("LaunchPlugin", [](std::string n) { return LuaManager::LaunchPlugin(n, nullptr); })
      .StaticMethod("LaunchPlugin",
                    [](std::string n, ScriptFn f) { return LuaManager::LaunchPlugin(n, LaunchCallbackOf(f)); })
      .StaticMethod("Relaunch", [](std::string n) { LuaManager::Relaunch(n); })
      .StaticMethod("Unload", [](std::string n) { LuaManager::Unload(n); })
      .StaticMethod("UnloadAll", &LuaManager::UnloadAll)
      .StaticMethod("Reboot", [](std::string n) { LuaManager::Reboot(n); })
      .Method("IsPluginLoaded", [](LuaManager& m, std::string n) { return m.IsPluginLoaded(n); })
      .Method("LaunchAllPlugin", [](LuaManager& m) { m.LaunchAllPlugin(); })
      .Method("GetPluginList", [](LuaManager& m, bool ignored) { return ArrayOf(m.GetPluginList(ignored)); })
      .StaticMethod("GetPluginPath",
                    [](std::string n) {
                      auto p = LuaManager::GetPluginPath(n);
                      return p ? Value(*p) : Value();
                    })
      .StaticMethod("ExistFile", [](std::string p, std::string f) { return LuaManager::ExistFile(p, f); })
      .StaticMethod("FindLuaVar", [](std::string p, std::string n) { return LuaManager::FindLuaVar(p, n); })
      .StaticMethod("UseFile", [](std::string p, std::string path) { LuaManager::UseFile(p, path); })
      .StaticMethod("UseFile", [](std::string full) { LuaManager::UseFile(full); })
      .StaticMethod("ExtractFullpath",
                    [](std::string full, engine::Out<std::string>& plugin, engine::Out<std::string>& file) {
                      // Dereferencing the Out wrappers hands their inner strings to
                      // ExtractFullpath, which fills them by reference.
                      LuaManager::ExtractFullpath(full, *plugin, *file);
                    })
      .Method("DoFile", [](LuaManager& m, std::string f) { return m.DoFile(f); })
      .Done();
  // The two ExistFile forms take either a plugin and a file or one url. Unlike the method of that
  // name on LuaManager, they accept a script extension and dots between folders.
  TypeBuilder<LuaPluginUtil>("LuaPluginUtil")
      .StaticMethod("ExtractUrl",
                    [](std::string url, engine::Out<std::string>& plug, engine::Out<std::string>& path) {
                      LuaPluginUtil::ExtractUrl(url, *plug, *path);
                    })
      .StaticMethod("ExistFile", [](std::string p, std::string f) { return LuaPluginUtil::ExistFile(p, f); })
      .StaticMethod("ExistFile", [](std::string url) { return LuaPluginUtil::ExistFile(url); })
      .StaticProperty("debug", [] { return LuaPluginUtil::debug; }, [](bool v) { LuaPluginUtil::debug = v; })
      .Done();
}

// Exposes only what scripts call on these components; the resume step and the pending counts of
// LuaCoroutine stay on the host side.
void RegisterComponents() {
  TypeBuilder<LuaCompBehaviour>("LuaCompBehaviour")
      .Base<engine::Behaviour>()
      .Method("_AddLuaTable", [](LuaCompBehaviour& c, Value t) { c._AddLuaTable(t); })
      .Method("__RemoveLuaTable", [](LuaCompBehaviour& c, Value t) { c.__RemoveLuaTable(t); })
      .ReadOnly("tableName", [](LuaCompBehaviour& c) { return c.tableName(); })
      .ReadOnly("luaObjects",
                [](const LuaCompBehaviour& c) { return ArrayOf(c.luaObjects()); })
      .Done();
  TypeBuilder<WaitForLateUpdate>("WaitForLateUpdate").Constructor<>().Done();
  TypeBuilder<LuaCoroutine>("LuaCoroutine")
      .Base<engine::Behaviour>()
      .Method("__BindLuaObject", [](LuaCoroutine& c, Value t) { c.__BindLuaObject(t); })
      .Method("ExecuteWhen", [](LuaCoroutine& c, Value i, int32_t id) { c.ExecuteWhen(i, id); })
      .Done();
  // A script should write value before it sets completed to true, because that assignment calls
  // onCompleted at once and a handler reading value would otherwise see the old one. Assigning a
  // null function removes the handler.
  TypeBuilder<AsyncOp>("AsyncOp")
      .Constructor<>()
      .Property("value", [](const AsyncOp& o) { return o.value; }, [](AsyncOp& o, Value v) { o.value = std::move(v); })
      .Property("completed", [](const AsyncOp& o) { return o.completed(); },
                [](AsyncOp& o, bool v) { o.set_completed(v); })
      .WriteOnly("onCompleted",
                 [](AsyncOp& o, ScriptFn f) { o.set_onCompleted(f ? LuaDelegation::Make<void()>(f) : nullptr); })
      .Method("keepWaiting", [](AsyncOp& o) { return o.KeepWaiting(); })
      .Done();
}

}  // namespace

// The initializer of a function-local static runs once, even when several threads arrive together,
// so repeated calls do not register the types again.
void RegisterLuaHostTypes() {
  static const bool done = [] {
    RegisterManager();
    RegisterComponents();
    return true;
  }();
  (void)done;
}

}  // namespace Corvid
