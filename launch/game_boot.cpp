/*
 * Starts the app in two stages. AppLaunch sets up logging, the page loader and the event system
 * before the first scene; Awake then loads the built-in UI and starts a routine that ends by
 * handing a set of options to the Lua host. The routine prepares device ids, compares app
 * versions, reads the cached manifest file and waits on the host. Failures along the way are
 * mostly logged and replaced by defaults, so that the boot still reaches the Lua host. State
 * shared between these steps sits in one mutex-guarded BootState, which an engine reset returns to
 * its initial values.
 */
#include "launch/game_boot.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "boot/config/runtime_player_build_configs.h"
#include "boot/services/countly.h"
#include "boot/services/firebase_helper.h"
#include "boot/services/native_utils.h"
#include "boot/storage/storage_manager.h"
#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "boot/xassets/xassets_types.h"
#include "core/reflection/cached_call_arguements_type_register.h"
#include "logging/ulog/ulog_runtime_gui.h"
#include "logging/ulog/ulog_system.h"
#include "platform/engine/app/application.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/system_info.h"
#include "platform/engine/base/format.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/time/time.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/text.h"
#include "platform/luabind/lua_log.h"
#include "platform/sdk/app_services.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"
#include "ui/widgets/controls/ui_collections.h"

namespace fs = std::filesystem;
using ContinuousBuilder::Standard::RuntimePlayerBuildConfigs;
using UDesign::Scene::UIPageRegister;
using OrderedJson = nlohmann::ordered_json;

// These stay null until LoadBuiltinAssets finds the boot page and its controls, and the engine
// reset makes them null again. Code that uses them must test them first, as UpdateProgress and
// SetStatus do, because the boot also runs without a page.
engine::Ref<engine::Scrollbar> GameBoot::progressBar;
engine::Ref<engine::MaskableGraphic> GameBoot::des;
engine::Ref<engine::MaskableGraphic> GameBoot::progressText;

namespace {

ULogSystem::Logger& Log() { return ULogSystem::GetLogger("GameBoot"); }

// Class-wide state of the boot, reset with each Engine.
struct BootState {
  // Guards the other fields here. It is not recursive, so no code may call HasBootEnded, BootFault
  // or the like while holding it.
  std::mutex mutex;
  engine::LogConsole* forwarderConsole = nullptr;  // the console the forwarder listens to
  engine::LogConsole::ListenerId forwarderId = 0;
  // Empty means that the routine uses LuaManager::Boot.
  GameBoot::LuaBooter booter;
  bool bootEnded = false;
  // Empty doubles as the mark for "nothing failed", so a recorded fault must have some text.
  std::string fault;                    // the first built-in content that did not load
};
BootState& S() {
  // Allocated once and never deleted, so threads or hooks that run late in process exit still find
  // a valid object. The initialiser of the local static runs once even with several threads, which
  // also means the reset callback is registered once.
  static BootState* s = [] {
    auto* st = new BootState();
    engine::RegisterReset([st] {
      BootState& b = *st;
      // The reset changes the fields in place and keeps the object, because the callback and
      // callers of S() hold its address.
      std::lock_guard lock(b.mutex);
      b.forwarderConsole = nullptr;
      b.forwarderId = 0;
      b.booter = nullptr;
      b.bootEnded = false;
      b.fault.clear();
      GameBoot::progressBar = nullptr;
      GameBoot::des = nullptr;
      GameBoot::progressText = nullptr;
    });
    return st;
  }();
  return *s;
}

// Set while this thread runs the forwarder: what the forwarding itself logs is not forwarded.
thread_local bool t_forwarding = false;

std::string BoolText(bool v) { return v ? "True" : "False"; }

// A piece of the built-in UI that did not load, already named.
struct BuiltinFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Joined(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

std::string SecondsSinceStartup() { return engine::Format("{0}", engine::Time::realtimeSinceStartup()); }

// A member of a JSON object, or null.
const OrderedJson* Member(const OrderedJson& o, const char* name) {
  // Uses find because operator[] on a const object requires that the key exists. The returned
  // pointer leads into the document and is valid only while that document lives unchanged.
  auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

// An address list element as text: strings as they are, numbers and booleans as their JSON text.
bool AddressText(const OrderedJson& v, std::string& out) {
  if (v.is_string()) {
    // Taken with get, since dump would keep the JSON quotes. The number 8080 becomes "8080" and
    // true becomes "true" in the branch below.
    out = v.get<std::string>();
    return true;
  }
  if (v.is_number() || v.is_boolean()) {
    out = v.dump();
    return true;
  }
  // Null, arrays and nested objects have no address form, and the caller turns this into an error.
  return false;
}

// The elements of an address list ("Urls"); a value that is not an array is no addresses.
bool ReadAddresses(const OrderedJson* urls, std::vector<std::string>& out, std::string& problem, const char* where) {
  out.clear();
  // A missing list and a list of the wrong type both count as success with no addresses. Only a
  // bad element inside a real array is an error.
  if (!urls || !urls->is_array()) return true;
  for (const auto& u : *urls) {
    std::string text;
    // On failure the list may already hold the elements before the bad one. ReadLuaPlugins
    // discards them by resetting its whole output.
    if (!AddressText(u, text)) {
      problem = "an address of ";
      problem += where;
      problem += " is not a text";
      return false;
    }
    out.push_back(std::move(text));
  }
  return true;
}

// Writes `text` beside `file` and renames it over the file, so a failed write leaves the old file.
void ReplaceFile(const std::string& file, const std::string& text) {
  // The temporary file lies in the same directory as the target, so the rename stays within one
  // file system.
  std::string temp = file;
  temp += ".tmp";
  {
    // The inner block closes the stream before the rename below. Some systems refuse to rename a
    // file that is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw engine::IOError(Joined("cannot write ", temp));
    out << text;
    // Pushes buffered text out now, so that a full disk shows in the stream state tested next and
    // not in the destructor, where it would go unnoticed.
    out.flush();
    if (!out) {
      // Closed first so that the partial file can be removed where open files are locked. The
      // removal's own error is ignored, as the write failure is what the caller needs to hear
      // about.
      out.close();
      std::error_code ec;
      fs::remove(temp, ec);
      throw engine::IOError(Joined("cannot write ", temp));
    }
  }
  std::error_code ec;
  // Replaces an existing target. The error_code form does not throw on a file system error, which
  // leaves room to delete the temporary file before the IOError is raised.
  fs::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    std::string text = Joined("cannot replace ", file);
    text += ": ";
    text += ec.message();
    throw engine::IOError(text);
  }
}

std::string ReadWholeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw engine::IOError(Joined("cannot read ", file));
  std::ostringstream ss;
  // For an empty file this inserts nothing and sets the fail bit of the string stream, but nothing
  // is thrown and the result is an empty string. The caller's JSON parse then decides what that
  // means.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// ---------------------------------------------------------------- start-up

void GameBoot::AppLaunch() {
  // Runs first, so the logging configuration and the release forwarder are in place before the
  // remaining start-up steps log anything.
  ApplyLogConfig();
  ULogSystem::Logger* binding = &ULogSystem::GetLogger(kBindingLoggerName);
  // The hook keeps a plain pointer to the logger, so that logger must live as long as the hook is
  // installed. Levels other than the three named here are dropped.
  luabind::SetLogHook([binding](int level, std::string_view message) {
    switch (level) {
      case luabind::kLogDebug: binding->Log(std::string(message)); break;
      case luabind::kLogWarning: binding->Warn(std::string(message)); break;
      case luabind::kLogError: binding->Error(std::string(message)); break;
      default: break;
    }
  });
  UIPageManager::RegisterLoader(std::make_shared<RegisterPagesLoader>());
  EnsureEventSystem();
}

void GameBoot::ApplyLogConfig() {
  // A configuration that names no text is a fault of the build, not a reason to stop the app.
  const engine::Value file = RuntimePlayerBuildConfigs::GetProperty("logConfigFile");
  // A non-empty text initialises logging, an empty text or a null property leaves it alone, and a
  // value of another type only gives a warning.
  if (file.Is<std::string>()) {
    const std::string name = file.As<std::string>();
    if (!name.empty()) ULogSystem::Initialize(name);
  } else if (!file.IsNull()) {
    std::string text = "Build property logConfigFile is not a text: ";
    text += file.ToString();
    engine::Debug::LogWarning(text);
  }
  if (IsReleaseVersion()) {
    engine::LogConsole* console = engine::LogConsole::Current();
    BootState& s = S();
    std::lock_guard lock(s.mutex);
    // Comparing consoles makes repeated calls harmless: the same console is not subscribed twice,
    // while a new console gets its own listener. Test and subscription share one lock, so two
    // callers cannot both pass the test.
    if (console && s.forwarderConsole != console) {
      s.forwarderConsole = console;
      s.forwarderId = console->AddThreadedListener(&GameBoot::ForwardReleaseError);
    }
  }
}

// Without a "mode" dimension the build counts as not release. The comparison is exact, so
// "Release" would not match. The result decides whether errors are forwarded and whether status
// texts are shown.
bool GameBoot::IsReleaseVersion() {
  const std::optional<std::string> mode = RuntimePlayerBuildConfigs::GetVariantInDimension("mode");
  return mode && *mode == "release";
}

void GameBoot::EnsureEventSystem() { EventSystemManager::Ensure(); }

void GameBoot::RegisterEventArguementTypes() {
  VK::Reflection::CachedCallArguementsTypeRegister::EnsureFunc<std::string, bool>();
}

bool GameBoot::IsForwarderSubscribed() {
  BootState& s = S();
  std::lock_guard lock(s.mutex);
  // A subscription to an earlier console does not count, hence the comparison with the current one
  // in addition to the null test.
  return s.forwarderConsole != nullptr && s.forwarderConsole == engine::LogConsole::Current();
}

void GameBoot::ForwardReleaseError(const std::string& message, const std::string& stackTrace, engine::LogType type) {
  const auto kind = static_cast<uint32_t>(type);
  // 0x13 is binary 10011, so bits 0, 1 and 4 pass. For kind 2 the shift gives 4, whose lowest bit
  // is 0, and the message is dropped. The test for more than 4 comes first because a shift by 32
  // or more is undefined; the unsigned cast also turns a negative value into a large one that this
  // test rejects.
  if (kind > 4 || ((0x13u >> kind) & 1u) == 0) return;  // errors, asserts and exceptions only
  if (t_forwarding) return;                              // logged by the forwarding itself
  t_forwarding = true;
  // Clears the flag on every way out, the early return and exceptions included. It is created
  // after the nested-call test, so a nested call that returns there does not clear the flag of the
  // outer call.
  struct Clear {
    ~Clear() { t_forwarding = false; }
  } clear;
  try {
    if (!FirebaseHelper::IsAvailable()) return;
    const FirebaseAnalyticsException e = FirebaseHelper::CreateFirebaseAnalyticsException(message, stackTrace);
    sdk::AppServices::LogException(e.what(), e.StackTrace());
    sdk::AppServices::LogEvent("ERROR", {});
    // The statistics event depends on its own service being initialised, but it is reached only
    // when Firebase is available too.
    if (LB::Countly::CountlyTarn::isInitialized()) {
      LB::Countly::Segments segments;
      segments.Set("reason", message);
      LB::Countly::CountlyTarn::RecordEvent("ERROR", segments, 1);
    }
  } catch (const std::exception& e) {
    // Logged as an ordinary message, a type the filter above drops, so a failing reporter does not
    // feed itself. The exception stops here and does not reach the code that merely wanted to log.
    engine::Debug::LogMessage(engine::LogType::Log, e.what());
  }
}

// ---------------------------------------------------------------- the boot component

void GameBoot::Awake() {
  // 1. The in-game console, on when the build says so.
  if (_logGUI) {
    // Starts as off, and a property that cannot be read leaves it off after logging the exception,
    // so a bad build setting does not stop Awake.
    bool on = false;
    try {
      on = RuntimePlayerBuildConfigs::GetProperty<bool>("consoleGUIOn");
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      on = false;
    }
    _logGUI->SetEnabled(on);
  }
  // 2. Device facts for the crash reporter.
  if (FirebaseHelper::IsAvailable()) {
    try {
      // The keys share one try block: the first that throws skips those after it, and the boot
      // continues. An unknown network operator is sent as an empty text.
      FirebaseHelper::SetCrashlyticsCustomKey("NetAccess",
                                              engine::NetworkReachabilityName(engine::Application::internetReachability()));
      FirebaseHelper::SetCrashlyticsCustomKey("MemorySize", std::to_string(engine::SystemInfo::systemMemorySize()));
      FirebaseHelper::SetCrashlyticsCustomKey("NetworkOperator",
                                              LB::Native::CommonNativeUtils::networkOperator().value_or(""));
      FirebaseHelper::SetCrashlyticsCustomKey("NetworkOperatorName",
                                              LB::Native::CommonNativeUtils::networkOperatorName().value_or(""));
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
  // 3. The built-in UI and the boot page.
  LoadBuiltinAssets();
  // 4. The boot routine; its first step runs now.
  StartRoutine(StartLoadLua());
}

// Works in two independent halves. The first loads the bundles and the page register and records a
// fault for BootFault; the second loads the boot page, where problems only give warnings. A fault
// in the first half does not skip the second.
void GameBoot::LoadBuiltinAssets() {
  using namespace Tarn::XAssets;
  // The first piece of built-in content that does not load is the boot's fault; the
  // boot goes on, and its owner (the client) decides whether to stop.
  auto fail = [](std::string what) {
    // Each fault is logged, but only the first is kept. Logging happens before the lock is taken,
    // so a log listener that calls back into BootFault on this thread cannot block on the mutex.
    engine::Debug::LogError(Joined("GameBoot: ", what));
    BootState& s = S();
    std::lock_guard lock(s.mutex);
    if (s.fault.empty()) s.fault = std::move(what);
  };
  // For "UI" the text reads: the built-in UI bundle 'UI' is missing or broken, followed by the
  // streaming assets path with "/UI" in parentheses.
  auto shipped = [](const std::string& name) {
    std::string text = Joined("the built-in UI bundle '", name);
    text += "' is missing or broken (";
    text += engine::Application::streamingAssetsPath();
    text += '/';
    text += name;
    text += ')';
    return text;
  };
  try {
    // Bundles are loaded only in AssetBundle mode. In other modes the page register below is
    // requested directly.
    if (XAssetsSetting::GetSimulateMode(kBuiltinGroup) == AssetSimulateMode::AssetBundle) {
      AssetBundleManifestManager::ConfigLocation(kBuiltinGroup, {}, -1);
      bool group = false;
      try {
        group = AssetBundleManifestManager::LoadSyncFromInternal(kBuiltinGroup);
      } catch (const std::exception& e) {
        // Wrapped as BuiltinFault so that the outer handler uses the text as it is. The general
        // handler would put the name of the prefab bundle in front, though it was the group that
        // failed.
        throw BuiltinFault(Joined(shipped(kBuiltinGroup) + ": ", e.what()));
      }
      // A false result is noted and loading goes on, so later failures are logged as well. An
      // exception, in contrast, leaves the whole block and the page register is not requested.
      if (!group) fail(shipped(kBuiltinGroup));
      for (const std::string& dep : AssetBundleUtil::GetDependBundles(kBuiltinBundle))
        if (!AssetBundleManager::LoadFromInternalSync(dep)) fail(shipped(dep));
      if (!AssetBundleManager::LoadFromInternalSync(kBuiltinBundle)) fail(shipped(kBuiltinBundle));
    }
    if (!XAssets::Load(kBuiltinPageRegister, engine::TypeRegistry::Of<UIPageRegister>())) {
      std::string text = Joined("the built-in page register '", kBuiltinPageRegister);
      text += "' is missing";
      fail(text);
    }
  } catch (const BuiltinFault& e) {
    // Must stand before the std::exception handler, which would otherwise catch this derived type
    // too and name the wrong bundle.
    fail(e.what());
  } catch (const std::exception& e) {
    std::string text = shipped(kBuiltinBundle);
    text += ": ";
    text += e.what();
    fail(text);
  }

  // Stays null both when Load throws and when it returns null, so one check below covers both. A
  // throw therefore gives two warnings, the first with its cause.
  UIPage* page = nullptr;
  try {
    page = UIPageManager::Load(kBootPage);
  } catch (const std::exception& e) {
    std::string text = "GameBoot: the boot page did not load: ";
    text += e.what();
    engine::Debug::LogWarning(text);
  }
  if (!page) {
    // The boot goes on without a page: the plugin owns the screen soon anyway.
    std::string text = Joined("GameBoot: no boot page ", kBootPage);
    text += "; booting without it";
    engine::Debug::LogWarning(text);
    // Leaves before the control references are set. UpdateProgress and SetStatus test them and do
    // nothing when they are null.
    return;
  }
  if (engine::SceneObject* canvas = engine::SceneObject::Find(kBootCanvas)) {
    page->GetTransform()->SetParent(canvas->GetTransform(), false);
  } else {
    // Without the canvas the page keeps the parent it was loaded with and is still shown.
    std::string text = Joined("GameBoot: no scene object ", kBootCanvas);
    text += " to hold the boot page";
    engine::Debug::LogWarning(text);
  }
  page->Show();
  if (auto* controls = page->GetComponent<UICollections>()) {
    auto label = [controls](const char* key) {
      auto* g = dynamic_cast<engine::MaskableGraphic*>(
          controls->GetComponent(key, engine::TypeRegistry::Of<engine::MaskableGraphic>()));
      // Only the two types that SetLabelText can write are accepted. An image under the same key
      // becomes null here, just like a missing control, because dynamic_cast of a null pointer
      // gives null.
      const bool isText = dynamic_cast<engine::Text*>(g) || dynamic_cast<engine::RichText*>(g);
      return engine::Ref<engine::MaskableGraphic>(isText ? g : nullptr);
    };
    progressBar = engine::Ref<engine::Scrollbar>(controls->GetComponent<engine::Scrollbar>("bar"));
    progressText = label("text_progress");
    des = label("text_des");
  }
}

std::string GameBoot::LabelText(const engine::MaskableGraphic* label) {
  // The cast gives null for a null label, so no separate check is needed before falling through to
  // the empty string.
  if (auto* t = dynamic_cast<const engine::Text*>(label)) return t->text();
  if (auto* r = dynamic_cast<const engine::RichText*>(label)) return r->text();
  return {};
}

void GameBoot::SetLabelText(engine::MaskableGraphic* label, const std::string& text) {
  // A null label or a graphic of another type is silently ignored.
  if (auto* t = dynamic_cast<engine::Text*>(label)) t->set_text(text);
  else if (auto* r = dynamic_cast<engine::RichText*>(label)) r->set_text(text);
}

std::string GameBoot::dataPath() const {
  // The editor uses a Cache directory beside the persistent one. Neither result ends in a slash,
  // because kAssetsJson starts with one: the editor's file is the persistent path plus
  // "/../Cache/AssetBundles.json".
  if (engine::Application::isEditor()) {
    std::string path = engine::Application::persistentDataPath();
    path += "/../Cache";
    return path;
  }
  return engine::Application::persistentDataPath();
}

void GameBoot::UpdateProgress(float progress) {
  // The bar gets the value as it came, without clamping; only the percentage text below is
  // limited.
  if (progressBar) progressBar->set_size(progress);
  if (progressText) {
    const double pct = static_cast<double>(progress) * 100.0;
    long whole = 0;
    // Converting a double outside the integer's range is undefined, so large values are pinned to
    // the int limits first. NaN fails each comparison, including the one with itself, and leaves
    // 0. The cast cuts off the fraction: 0.456 gives 45.6 and shows "45%".
    if (pct >= static_cast<double>(std::numeric_limits<int>::max())) whole = std::numeric_limits<int>::max();
    else if (pct <= static_cast<double>(std::numeric_limits<int>::min())) whole = std::numeric_limits<int>::min();
    else if (pct == pct) whole = static_cast<long>(pct);
    std::string text = std::to_string(whole);
    text += "%";
    SetLabelText(progressText.Get(), text);
  }
}

// Called between the steps of the boot routine. It asks for the build mode on each call and does
// nothing without a description label.
void GameBoot::SetStatus(const char* text) const {
  if (IsReleaseVersion()) return;  // release builds keep the template's text
  if (des) SetLabelText(des.Get(), text);
}

void GameBoot::OnApplicationPause(bool paused) {
  std::string text = "OnApplicationPause ";
  text += BoolText(paused);
  Log().Log(text);
}

bool GameBoot::ClearAssetsJson(const std::string& assetsJsonFile) {
  try {
    OrderedJson doc = engine::serial::ParseOrderedJson(ReadWholeFile(assetsJsonFile));
    // Also catches text that is not JSON, since a discarded parse result is not an object either.
    // Throwing before the write leaves the file untouched.
    if (!doc.is_object()) throw engine::FormatError("AssetBundles.json is not a JSON object");
    // Adds the member if it is missing and keeps the order of the others. ReadLuaPlugins finds no
    // entry in the resulting file and reports NoEntry, which selects the internal plugins.
    doc["Manifests"] = OrderedJson::array();
    ReplaceFile(assetsJsonFile, doc.dump());
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return false;
  }
}

GameBoot::ReadResult GameBoot::ReadLuaPlugins(const std::string& jsonText, BootInputs& out, std::string& problem) {
  // Reset at once, so NoEntry also leaves the defaults: no addresses and version -1.
  out = BootInputs();
  // Drops whatever was filled in before the error. The reason is taken by value because some
  // callers pass `problem` itself, which would otherwise be moved onto itself.
  auto malformed = [&](std::string why) {
    out = BootInputs();
    problem = std::move(why);
    return ReadResult::Malformed;
  };
  OrderedJson doc;
  try {
    doc = engine::serial::ParseOrderedJson(jsonText);
  } catch (const engine::FormatError&) {
    // The parser reports excessive nesting by exception, while plain syntax errors come back as a
    // discarded value, tested next.
    return malformed("nested too deep");
  }
  if (doc.is_discarded()) return malformed("not JSON");
  if (!doc.is_object()) return malformed("the document is not an object");
  const OrderedJson* manifests = Member(doc, "Manifests");
  // A document without a manifest list is valid and simply has nothing to offer, so it is not
  // reported as malformed.
  if (!manifests || !manifests->is_array()) return ReadResult::NoEntry;
  for (const auto& entry : *manifests) {
    // Entries ahead of LuaPlugins are checked too, so a broken one there rejects the document.
    // Entries after the first match are not looked at.
    if (!entry.is_object()) return malformed("a manifest entry is not an object");
    const OrderedJson* name = Member(entry, "Name");
    if (!name || !name->is_string()) return malformed("a manifest entry has no text \"Name\"");
    if (name->get<std::string>() != kLuaPluginsGroup) continue;

    if (!ReadAddresses(Member(entry, "Urls"), out.manifestUrls, problem, "LuaPlugins"))
      return malformed(problem);
    const OrderedJson* version = Member(entry, "Version");
    if (!version || !version->is_number_integer()) return malformed("LuaPlugins has no integer \"Version\"");
    // An unsigned value above INT64_MAX would wrap when read as signed: 18446744073709551615 would
    // become -1 and pass the range test. Pinning it to INT64_MAX makes that test reject it. In the
    // same way 2147483648 is rejected as one more than an int32_t holds.
    const int64_t v = version->is_number_unsigned() && version->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                          ? INT64_MAX
                          : version->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return malformed("the \"Version\" of LuaPlugins is out of range");
    out.manifestVersion = static_cast<int32_t>(v);
    const OrderedJson* resources = Member(entry, "Resources");
    // Resources are optional; without an array the bundle list stays empty and the entry still
    // counts as found.
    if (resources && resources->is_array()) {
      for (const auto& r : *resources) {
        if (!r.is_object()) return malformed("a resource of LuaPlugins is not an object");
        const OrderedJson* bundle = Member(r, "Name");
        if (!bundle || !bundle->is_string()) return malformed("a resource of LuaPlugins has no text \"Name\"");
        std::vector<std::string> urls;
        if (!ReadAddresses(Member(r, "Urls"), urls, problem, "a LuaPlugins resource")) return malformed(problem);
        const std::string key = bundle->get<std::string>();
        bool replaced = false;
        // A linear search keeps the document's order, which a map would lose. For the names a, b,
        // a the result is a with the later addresses, then b.
        for (auto& [existing, list] : out.assetbundleUrls) {
          if (existing != key) continue;
          list = urls;  // a name given twice: the later addresses count
          replaced = true;
          break;
        }
        if (!replaced) out.assetbundleUrls.emplace_back(key, std::move(urls));
      }
    }
    return ReadResult::Found;
  }
  return ReadResult::NoEntry;
}

// The routine reads the booter just before it starts the Lua host, so it must be set by then. An
// engine reset clears it.
void GameBoot::SetLuaBooter(LuaBooter booter) {
  BootState& s = S();
  std::lock_guard lock(s.mutex);
  s.booter = std::move(booter);
}

// Passes a Ref as a parameter, which the coroutine frame stores, so the routine does not depend on
// a plain this pointer across its waits.
engine::Routine GameBoot::StartLoadLua() { return LoadLuaRoutine(engine::Ref<GameBoot>(this)); }
engine::Routine GameBoot::PrepareDeviceIds() { return DeviceIdsRoutine(engine::Ref<GameBoot>(this)); }

engine::Routine GameBoot::DeviceIdsRoutine(engine::Ref<GameBoot> self) {
  (void)self;
  // Shared between routine and callback, so the callback can still store into it if the routine is
  // gone by then. It is atomic so that the callback may come from another thread.
  auto ready = std::make_shared<std::atomic<bool>>(false);
  StorageManager::PrepareDeviceIDs([ready] { ready->store(true); });
  // The frame keeps `ready`; the wait's predicate only points at it (a capture
  // by value inside the awaited temporary is destroyed twice by GCC 12).
  const std::atomic<bool>* flag = ready.get();
  // There is no timeout: the boot goes no further until StorageManager calls back.
  co_await engine::WaitUntil([flag] { return flag->load(); });
  if (FirebaseHelper::IsAvailable()) {
    try {
      // The user id is read only after the wait, once the ids are prepared. A missing id is sent
      // as an empty text, and a failure is logged without ending the boot.
      sdk::AppServices::SetUserId(StorageManager::UDID().value_or(""));
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
}

// The steps run strictly in order, suspending at the two co_await points. Whatever becomes of the
// cached manifest file, the routine goes on to start the Lua host, with default inputs if need be.
engine::Routine GameBoot::LoadLuaRoutine(engine::Ref<GameBoot> self) {
  Log().LogFormat("Support Instancing:{0},ShaderLevel:{1},GPU Name:{2}",
                  BoolText(engine::SystemInfo::supportsInstancing()), engine::SystemInfo::graphicsShaderLevel(),
                  engine::SystemInfo::graphicsDeviceName());
  {
    std::string text = "[LuaBoot ";
    text += SecondsSinceStartup();
    text += "] Start LuaManager Setup";
    Log().Log(text);
  }
  self->SetStatus(kStatusInitLua);

  co_await self->PrepareDeviceIds();
  {
    std::string text = "[LuaBoot ";
    text += SecondsSinceStartup();
    text += "] Compelte LuaManager Setup";
    Log().Log(text);
  }

  const std::string stored = engine::PlayerPrefs::GetString(kAppVersionKey, "");
  std::string current = RuntimePlayerBuildConfigs::versionName().value_or("");
  current += ".";
  current += std::to_string(RuntimePlayerBuildConfigs::versionCode());

  BootInputs inputs;
  std::string file = self->dataPath();
  file += kAssetsJson;
  std::error_code ec;
  // The error_code form does not throw for file system errors, so a path that cannot be examined
  // counts as absent.
  const bool exists = fs::is_regular_file(file, ec);
  // After a version change the cached manifests are not read, even if clearing them fails, so
  // manifests cached by another app version do not reach the Lua host. The inputs then keep their
  // defaults.
  if (stored != current) {
    try {
      // The version is stored only once the cached manifests are gone, so a
      // failed clearing is tried again on the next start.
      const bool cleared = !exists || self->ClearAssetsJson(file);
      if (cleared) engine::PlayerPrefs::SetString(kAppVersionKey, current);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  } else if (exists) {
    std::string problem;
    // Starts as Malformed so that an exception while reading the file ends in the same warning as
    // a bad document, with the exception's text as the problem.
    ReadResult result = ReadResult::Malformed;
    try {
      result = ReadLuaPlugins(ReadWholeFile(file), inputs, problem);
    } catch (const std::exception& e) {
      problem = e.what();
      inputs = BootInputs();
    }
    switch (result) {
      case ReadResult::Found: Log().Log("Read LuaPlugins from SDCard"); break;
      case ReadResult::NoEntry:
        Log().Log("Do not find luaPlugins in AssetBundle.json. Use Internal LuaPlugins instead");
        break;
      case ReadResult::Malformed: {
        std::string text = "AssetBundle.json is malformed (";
        text += problem;
        text += "). Use Internal LuaPlugins instead";
        Log().Warn(text);
        break;
      }
    }
  } else {
    Log().Warn("AssetBundle.json do not exist in SDCard");
  }

  self->SetStatus(kStatusLoadBundles);
  auto options = std::make_shared<BootOptions>();
  options->manifestUrls = inputs.manifestUrls;
  options->manifestVerion = inputs.manifestVersion;
  options->assetbundleUrls = inputs.assetbundleUrls;
  options->loadStrategy = LuaManager::AssetBundlesLoadStrategy::CacheOnly;
  options->launchPlugin = self->bootPlugin;
  LuaBooter booter;
  {
    // The booter is copied under the lock and called after its release. It may itself ask for
    // HasBootEnded, which takes the same mutex.
    BootState& s = S();
    std::lock_guard lock(s.mutex);
    booter = s.booter;
  }
  engine::RoutineHandle booting = booter ? booter(options) : LuaManager::Boot(options);
  // Suspends until the Lua host's boot has ended; only then does HasBootEnded turn true.
  co_await booting;
  self->SetStatus(kStatusStartGame);
  BootState& s = S();
  // Taken after the last wait. A lock held across co_await would block other users of the state
  // while the routine is suspended.
  std::lock_guard lock(s.mutex);
  s.bootEnded = true;
}

std::string GameBoot::BootFault() {
  BootState& s = S();
  std::lock_guard lock(s.mutex);
  // Copied while the lock is held, so the caller's string is unaffected by a later reset.
  return s.fault;
}


bool GameBoot::HasBootEnded() {
  BootState& s = S();
  std::lock_guard lock(s.mutex);
  return s.bootEnded;
}

// ---------------------------------------------------------------- registration

void GameBoot::RegisterStartupHook() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Creates the state early, so that its reset callback is registered before the start-up hook
    // can run.
    S();
    engine::RegisterStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { GameBoot::AppLaunch(); });
  });
}

const engine::TypeInfo& GameBoot::RegisterType() {
  // The initialiser runs once; later calls return the same type without registering again.
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // GameBoot has a serialized reference to this type, so it is registered first, unless that has
    // already happened elsewhere.
    if (!engine::TypeRegistry::Of<ULog::ULogRuntimeGUI>())
      engine::TypeBuilder<ULog::ULogRuntimeGUI>("ULog.ULogRuntimeGUI").Base<engine::Behaviour>().Done();
    engine::TypeBuilder<PreloadAssets>("PreloadAssets")
        .Base<engine::DataAsset>()
        .Serialized("_assets", &PreloadAssets::_assets)
        .Done();
    return engine::TypeBuilder<GameBoot>("GameBoot")
        .Base<engine::Behaviour>()
        .Field("bootPlugin", &GameBoot::bootPlugin)
        .Serialized("bootPlugin", &GameBoot::bootPlugin)
        .Serialized("_logGUI", &GameBoot::_logGUI)
        .ReadOnly("dataPath", &GameBoot::dataPath)
        .Method("UpdateProgress", &GameBoot::UpdateProgress, {"progress"})
        .StaticMethod("IsReleaseVersion", &GameBoot::IsReleaseVersion)
        .Done();
  }();
  return t;
}
