/*
 * Resolves keys through Localize and puts the resulting string on the object's text component. The
 * base class does the lookup and hands the string to the virtual WriteText; the two components
 * find their target there and in ReadText, on first use. Each keeps its own flag that tells Start
 * whether to fill the text from the remembered key.
 */
#include "l10n/localize_ui_text.h"

#include <exception>

#include "l10n/localize.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

using ULocalization::Localize;

namespace {
// Holds the debug flags: 0 for LocalizeUIText, 1 for LocalizeUIGlyph, and which must be one of the
// two. The array is made once and never freed, so a returned reference stays good; an engine reset
// turns both flags on again.
bool& DebugSlot(int which) {
  static bool* flags = [] {
    auto* f = new bool[2]{true, true};
    engine::RegisterReset([f] { f[0] = f[1] = true; });
    return f;
  }();
  return flags[which];
}

}  // namespace

// ---- LocalizeTextBase ----

std::string LocalizeTextBase::text() { return ReadText(); }

std::string LocalizeTextBase::Set(const std::string& key) {
  std::string_view value;
  const std::string* module = nullptr;
  if (Localize::TryGetValue(key, value, module)) {
    _key = key;
    // Copied because value is a view into the module's table, which a later load or unload ends.
    std::string s(value);
    WriteText(s);
    return s;
  }
  if (DebugOn()) {
    // The engine's log has no context object: the object's name goes into the line.
    engine::Debug::LogWarning(engine::Format("value not found,key:{0}", key) +
                              (GetSceneObject() ? " (" + GetSceneObject()->Name() + ")" : std::string()));
  }
  return std::string();
}

std::string LocalizeTextBase::Set(const std::string& moduleName, const std::string& key) {
  _key = key;
  std::string value(Localize::GetValue(std::string_view(moduleName), std::string_view(key)));
  WriteText(value);
  return value;
}

std::string LocalizeTextBase::SetFormat(const std::string& moduleName, const std::string& key,
                                        std::span<const engine::Value> ps) {
  _key = key;
  std::string value = Localize::GetValueFormat(std::string_view(moduleName), std::string_view(key), ps);
  WriteText(value);
  return value;
}

void LocalizeTextBase::SetParams(std::span<const engine::Value> ps) {
  std::string_view value;
  const std::string* module = nullptr;
  if (!Localize::TryGetValue(_key, value, module)) return;
  // A format error leaves the old text in place and logs the exception, then the key. AfterParams
  // still runs in that case, but not after a missed lookup.
  try {
    WriteText(engine::FormatValues(value, ps));
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    engine::Debug::LogError(_key);
  }
  AfterParams();
}

// ---- LocalizeUIText ----

bool& LocalizeUIText::debugOn() { return DebugSlot(0); }

void LocalizeUIText::FindComponents() {
  if (_initialized) return;
  // Set before the search, so an object without a text component is not searched again. Start
  // tests the same flag, so a first write through here keeps Start from replacing it.
  _initialized = true;
  engine::SceneObject* object = GetSceneObject();
  if (!object) return;
  _textPro = object->GetComponent<engine::RichText>();
  if (!_textPro) _text = object->GetComponent<engine::Text>();
}

std::string LocalizeUIText::ReadText() {
  FindComponents();
  if (engine::RichText* rich = _textPro.Get()) return rich->text();
  if (engine::Text* plain = _text.Get()) return plain->text();
  return std::string();
}

void LocalizeUIText::WriteText(const std::string& value) {
  FindComponents();
  if (engine::RichText* rich = _textPro.Get()) {
    rich->set_text(value);
  } else if (engine::Text* plain = _text.Get()) {
    plain->set_text(value);
  }
}

void LocalizeUIText::Start() {
  if (_initialized) return;  // an earlier call already wrote the text
  FindComponents();
  Set(_key);
}

// ---- LocalizeUIGlyph ----

bool& LocalizeUIGlyph::debugOn() { return DebugSlot(1); }

engine::RichText* LocalizeUIGlyph::MeshPro() {
  if (!_looked) {
    _looked = true;
    if (engine::SceneObject* object = GetSceneObject()) _meshPro = object->GetComponent<engine::RichText>();
  }
  return _meshPro.Get();
}

std::string LocalizeUIGlyph::ReadText() {
  engine::RichText* rich = MeshPro();
  return rich ? rich->text() : std::string();
}

void LocalizeUIGlyph::WriteText(const std::string& value) {
  if (engine::RichText* rich = MeshPro()) rich->set_text(value);
}

// Finding the component does not set _hasInit; AfterParams does. After a plain Set, Start
// therefore looks the remembered key up once more.
void LocalizeUIGlyph::Start() {
  if (!_hasInit) Set(_key);
}
