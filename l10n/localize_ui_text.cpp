#include "l10n/localize_ui_text.h"

#include <exception>

#include "l10n/localize.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

namespace ULocalization {

namespace {
struct Targets {
  TextKind rich;
  TextKind plain;
};
Targets& T() {
  static Targets targets;
  return targets;
}
}  // namespace

void UITextTargets::SetRichText(TextKind kind) { T().rich = std::move(kind); }
void UITextTargets::SetPlainText(TextKind kind) { T().plain = std::move(kind); }
const TextKind& UITextTargets::RichText() { return T().rich; }
const TextKind& UITextTargets::PlainText() { return T().plain; }

}  // namespace ULocalization

using ULocalization::Localize;
using ULocalization::TextKind;
using ULocalization::UITextTargets;

namespace {
bool& DebugSlot(int which) {
  static bool* flags = [] {
    auto* f = new bool[2]{true, true};
    engine::RegisterReset([f] { f[0] = f[1] = true; });
    return f;
  }();
  return flags[which];
}

engine::Component* FindOn(engine::SceneObject* object, const TextKind& kind) {
  return object && kind ? kind.find(*object) : nullptr;
}
}  // namespace

// ---- LocalizeTextBase ----

void LocalizeTextBase::WriteText(const std::string& value) {
  engine::Component* target = Target();
  const TextKind* kind = TargetKind();
  if (target && kind) kind->set(*target, value);
}

std::string LocalizeTextBase::text() {
  engine::Component* target = Target();
  const TextKind* kind = TargetKind();
  return target && kind ? kind->get(*target) : std::string();
}

std::string LocalizeTextBase::Set(const std::string& key) {
  std::string_view value;
  const std::string* module = nullptr;
  if (Localize::TryGetValue(key, value, module)) {
    _key = key;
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
  _initialized = true;
  _textPro = FindOn(GetSceneObject(), UITextTargets::RichText());
  if (!_textPro) _text = FindOn(GetSceneObject(), UITextTargets::PlainText());
}

engine::Component* LocalizeUIText::Target() {
  FindComponents();
  if (_textPro) return _textPro.Get();
  return _text.Get();
}

const TextKind* LocalizeUIText::TargetKind() {
  FindComponents();
  if (_textPro) return &UITextTargets::RichText();
  if (_text) return &UITextTargets::PlainText();
  return nullptr;
}

void LocalizeUIText::Start() {
  if (_initialized) return;  // an earlier call already wrote the text
  FindComponents();
  Set(_key);
}

// ---- LocalizeUIGlyph ----

bool& LocalizeUIGlyph::debugOn() { return DebugSlot(1); }

engine::Component* LocalizeUIGlyph::Target() {
  if (!_looked) {
    _looked = true;
    _meshPro = FindOn(GetSceneObject(), UITextTargets::RichText());
  }
  return _meshPro.Get();
}

const TextKind* LocalizeUIGlyph::TargetKind() { return Target() ? &UITextTargets::RichText() : nullptr; }

void LocalizeUIGlyph::Start() {
  if (!_hasInit) Set(_key);
}
