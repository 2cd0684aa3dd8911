/*
 * Describes the localisation classes to the engine's type system so that scripts can call them.
 * RegisterLocalizationTypes starts the work, and the function-local statics make sure each
 * description is built once, however often it is asked for. The lambdas translate at the border:
 * string views become owned strings, missing names become empty values, and ScriptValues lists
 * become spans or lists of text. The two text components share one template for their members, so
 * a change there reaches both.
 */
#include "l10n/l10n_types.h"

#include "l10n/collection.h"
#include "l10n/localize.h"
#include "l10n/localize_ui_text.h"
#include "l10n/script_values.h"
#include "platform/engine/reflection/type_builder.h"

namespace ULocalization {

// The result looks into the list's own storage: it is valid only while the list lives and nothing
// is added to it.
std::span<const engine::Value> Args(const std::shared_ptr<ScriptValues>& ps);

namespace {
// A null list counts as no arguments, so scripts may leave it out.
std::span<const engine::Value> ArgsOf(const std::shared_ptr<ScriptValues>& ps) {
  return ps ? std::span<const engine::Value>(ps->values) : std::span<const engine::Value>();
}
// Copies the text, because the views handed out by Localize point into tables that UnloadAll may
// free.
engine::Value Text(std::string_view s) { return engine::Value(std::string(s)); }
// A null pointer becomes an empty value, which lets a script tell a missing name from an empty
// one.
engine::Value Name(const std::string* s) { return s ? engine::Value(*s) : engine::Value(); }
// Turns each entry into text whatever its type. A null list gives no languages, so a load then
// reads the main language alone.
std::vector<std::string> Languages(const std::shared_ptr<ScriptValues>& list) {
  std::vector<std::string> out;
  if (list)
    for (const auto& v : list->values) out.push_back(v.ToString());
  return out;
}
}  // namespace

std::span<const engine::Value> Args(const std::shared_ptr<ScriptValues>& ps) { return ArgsOf(ps); }

// The static reference is set on the first call; later calls and GetTypeInfo return the same
// description.
const engine::TypeInfo& ScriptValues::RegisterType() {
  static const engine::TypeInfo& t = engine::TypeBuilder<ScriptValues>("ULocalization.ScriptValues")
                                         .Constructor<>()
                                         .ReadOnly("Count", [](const ScriptValues& s) { return static_cast<int32_t>(s.values.size()); })
                                         .Method("Add", [](ScriptValues& s, engine::Value v) { s.values.push_back(std::move(v)); }, {"value"})
                                         .Method("Get", [](const ScriptValues& s, int32_t i) {
                                           // With a Count of 3 the valid indexes are 0 to 2; both
                                           // -1 and 3 throw. The sign is tested before the cast
                                           // because a negative number would turn into a huge
                                           // unsigned one.
                                           if (i < 0 || static_cast<size_t>(i) >= s.values.size())
                                             throw engine::ArgumentOutOfRangeError("index");
                                           // Hands out a copy, so a script that changes its value
                                           // does not change the list.
                                           return s.values[static_cast<size_t>(i)];
                                         }, {"index"})
                                         .Done();
  return t;
}
const engine::TypeInfo* ScriptValues::GetTypeInfo() const { return &RegisterType(); }

// Scripts can build a Collection and set its two text fields, but get no method here that adds
// strings, so a table made by a script stays empty.
const engine::TypeInfo& Collection::RegisterType() {
  static const engine::TypeInfo& t = engine::TypeBuilder<Collection>("ULocalization.Collection")
                                         .Constructor<>()
                                         .Field("moduleName", &Collection::moduleName)
                                         .Field("language", &Collection::language)
                                         .Method("ContainsKey", [](const Collection& c, std::string k) { return c.ContainsKey(k); }, {"key"})
                                         .Method("get_Item", [](const Collection& c, std::string k) {
                                           // The pointer leads into the table, so the string is
                                           // copied into the value. An absent key gives an empty
                                           // value instead of an error, while a key stored with
                                           // empty text gives an empty string.
                                           const std::string* v = c[k];
                                           return v ? engine::Value(*v) : engine::Value();
                                         }, {"key"})
                                         .Done();
  return t;
}
const engine::TypeInfo* Collection::GetTypeInfo() const { return &RegisterType(); }

// Crosses to scripts as an object without members.
const engine::TypeInfo* LocalizeModule::GetTypeInfo() const {
  static const engine::TypeInfo& t = engine::TypeBuilder<LocalizeModule>("ULocalization.LocalizeModule").Done();
  return &t;
}

// Adds no members of its own beyond the Behaviour base, since the component only serves to run
// load routines.
const engine::TypeInfo& LocalizeComp::RegisterType() {
  static const engine::TypeInfo& t =
      engine::TypeBuilder<LocalizeComp>("ULocalization.LocalizeComp").Base<engine::Behaviour>().Done();
  return t;
}

void Localize::RegisterType() {
  // The static initialiser runs the whole block once. Later calls find it set and return without
  // registering the overloads a second time.
  static const bool done = [] {
    ScriptValues::RegisterType();
    Collection::RegisterType();
    LocalizeComp::RegisterType();
    engine::TypeBuilder<LocalizeModule>("ULocalization.LocalizeModule").Done();
    // The callback types get names of their own, because the Load and LoadAsync signatures below
    // take them as parameters.
    engine::TypeBuilder<Loader>("ULocalization.Loader").Done();
    engine::TypeBuilder<LoadProgress>("ULocalization.Localize.LoadProgress").Done();
    engine::TypeBuilder<LoadCompleted>("ULocalization.Localize.LoadCompleted").Done();
    using SV = std::shared_ptr<ScriptValues>;
    // Several methods are registered more than once under the same name, with different parameter
    // lists. Adding an overload here can therefore change which one a script call reaches, so
    // check the parameter counts and types of its neighbours.
    engine::TypeBuilder<Localize>("ULocalization.Localize")
        // GetValue(key, out moduleName): the value, then the module's name (nil on a miss). Scripts
        // reach it as GetValue(key); the form without the out parameter is there for reflective calls.
        .StaticMethod("GetValue", [](std::string_view key, engine::Out<engine::Value>& moduleName) {
          // Stays null on a miss, which Name turns into nil for the script.
          const std::string* module = nullptr;
          std::string_view v = Localize::GetValue(key, module);
          moduleName = Name(module);
          return Text(v);
        }, {"key", "moduleName"})
        .StaticMethod<engine::Value (*)(std::string)>("GetValue", [](std::string key) { return Text(Localize::GetValue(key)); }, {"key"})
        .StaticMethod("GetValue", [](std::string_view moduleName, std::string_view key) {
          // Searches one module only, while the forms without a module name go through all loaded
          // modules.
          return Text(Localize::GetValue(moduleName, key));
        }, {"moduleName", "key"})
        // TryGetValue(key, out value, out moduleName): found, value, moduleName.
        .StaticMethod("TryGetValue", [](std::string_view key, engine::Out<std::string>& value,
                                        engine::Out<engine::Value>& moduleName) {
          std::string_view v;
          const std::string* module = nullptr;
          // On a miss the view is empty and the module pointer null, so the script receives false,
          // an empty string and nil. Unlike GetValue, this logs no warning.
          const bool found = Localize::TryGetValue(key, v, module);
          value = std::string(v);
          moduleName = Name(module);
          return found;
        }, {"key", "value", "moduleName"})
        .StaticMethod("GetValueFormat", [](std::string key, SV ps) { return Localize::GetValueFormat(key, Args(ps)); },
                      {"key", "ps"})
        .StaticMethod("GetValueFormat", [](std::string moduleName, std::string key, SV ps) {
          // The span over ps is used only during this call, while the parameter keeps the list
          // alive.
          return Localize::GetValueFormat(std::string_view(moduleName), std::string_view(key), Args(ps));
        }, {"moduleName", "key", "ps"})
        .StaticMethod("ExistModule", [](std::string name) { return Localize::ExistModule(name); }, {"name"})
        .StaticMethod("GetModule", [](std::string name) { return Localize::GetModule(name); }, {"name"})
        // Arrays reach scripts as plain tables.
        .StaticMethod("GetModuleNames", [] { return Localize::GetModuleNames(); })
        .StaticMethod("UnloadAll", &Localize::UnloadAll)
        .StaticProperty("supportFormats", [] { return Localize::supportFormats(); }, nullptr)
        // fallbackLans: a table of texts (or, as before, a ScriptValues list).
        .StaticMethod("Load", [](std::string moduleName, std::string format, std::string mainLan,
                                 std::vector<std::string> fallbackLans, Loader loader) {
          // The fallback order given by the script is kept: earlier languages are searched before
          // later ones.
          return Localize::Load(moduleName, format, mainLan, fallbackLans, std::move(loader));
        }, {"moduleName", "format", "mainLan", "fallbackLans", "loader"})
        .StaticMethod("Load", [](std::string moduleName, std::string format, std::string mainLan, SV fallbackLans,
                                 Loader loader) {
          // Same load as above, with the entries of the list first turned into texts.
          return Localize::Load(moduleName, format, mainLan, Languages(fallbackLans), std::move(loader));
        }, {"moduleName", "format", "mainLan", "fallbackLans", "loader"})
        .StaticMethod("LoadAsync", [](std::string moduleName, std::string format, std::string mainLan,
                                      std::vector<std::string> fallbackLans, Loader loader, LoadProgress onProgress,
                                      LoadCompleted onLoadCompleted) {
          // The routine handle is not passed on, so a script learns the outcome only through
          // onLoadCompleted. The name and language strings may end with this lambda because the
          // routine takes its own copies.
          Localize::LoadAsync(moduleName, format, mainLan, fallbackLans, std::move(loader), std::move(onProgress),
                              std::move(onLoadCompleted));
        }, {"moduleName", "format", "mainLan", "fallbackLans", "loader", "onProgress", "onLoadCompleted"})
        .StaticMethod("LoadAsync", [](std::string moduleName, std::string format, std::string mainLan, SV fallbackLans,
                                      Loader loader, LoadProgress onProgress, LoadCompleted onLoadCompleted) {
          Localize::LoadAsync(moduleName, format, mainLan, Languages(fallbackLans), std::move(loader),
                              std::move(onProgress), std::move(onLoadCompleted));
        }, {"moduleName", "format", "mainLan", "fallbackLans", "loader", "onProgress", "onLoadCompleted"})
        .StaticProperty("defaultModuleFile", [] { return Localize::defaultModuleFile(); },
                        [](std::string f) { Localize::set_defaultModuleFile(std::move(f)); })
        .StaticProperty("defaultModuleName", [] { return Localize::defaultModuleName(); }, nullptr)
        .StaticProperty("debug", [] { return Localize::debug(); }, [](bool on) { Localize::set_debug(on); })
        .Done();
    return true;
  }();
  (void)done;
}

// The text components are registered apart from Localize::RegisterType, so calling only that one
// leaves them out. Calling this function again registers nothing new.
void RegisterLocalizationTypes() {
  Localize::RegisterType();
  LocalizeUIText::RegisterType();
  LocalizeUIGlyph::RegisterType();
}

}  // namespace ULocalization

// ---- the localised text components (global namespace) ----

namespace {
// Adds the shared members of a localised text component to the builder, without finishing it. C
// has to offer the same names as the two components below, including a static debugOn that returns
// a reference, since the setter assigns through it.
template <class C>
void DescribeLocalizedText(engine::TypeBuilder<C>& b) {
  using SV = std::shared_ptr<ULocalization::ScriptValues>;
  // The word template is needed because the type of b depends on C; without it the compiler would
  // read the angle bracket as a comparison.
  b.template Base<engine::Behaviour>()
      .Serialized("_key", &C::_key)
      .Method("Set", [](C& c, std::string key) { return c.Set(key); }, {"key"})
      .Method("Set", [](C& c, std::string moduleName, std::string key) { return c.Set(moduleName, key); },
              {"moduleName", "key"})
      .Method("SetFormat", [](C& c, std::string moduleName, std::string key, SV ps) {
        // Args looks into the list held by ps, which stays alive until this call returns.
        return c.SetFormat(moduleName, key, ULocalization::Args(ps));
      }, {"moduleName", "key", "ps"})
      .Method("SetParams", [](C& c, SV ps) { c.SetParams(ULocalization::Args(ps)); }, {"ps"})
      .Method("ResetText", [](C& c) { return c.ResetText(); })
      .Property("key", [](const C& c) { return c.key(); }, [](C& c, std::string v) { c.set_key(v); })
      .ReadOnly("text", [](C& c) { return c.text(); })
      .StaticProperty("debugOn", [] { return C::debugOn(); }, [](bool on) { C::debugOn() = on; });
}
}  // namespace

// Uses a lambda because the builder must be a named object that the helper can fill by reference
// before Done closes the description.
const engine::TypeInfo& LocalizeUIText::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    engine::TypeBuilder<LocalizeUIText> b("LocalizeUIText");
    DescribeLocalizedText(b);
    return b.Done();
  }();
  return t;
}

// Has the same members as LocalizeUIText under its own type name, so the two can be told apart by
// the type system.
const engine::TypeInfo& LocalizeUIGlyph::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    engine::TypeBuilder<LocalizeUIGlyph> b("LocalizeUIGlyph");
    DescribeLocalizedText(b);
    return b.Done();
  }();
  return t;
}
