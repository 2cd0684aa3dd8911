#pragma once
// LocalizeUIText and LocalizeUIGlyph: show a localised string on their own
// object's text. LocalizeUIText writes to the rich-text component when the
// object has one, else to the plain text; LocalizeUIGlyph to the rich-text
// component only. Both remember a key and fill the text from Localize when
// they start, unless an earlier call already wrote it. The text components are
// looked up on first use and kept. Main thread only.

#include <span>
#include <string>
#include <string_view>

#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/ui/text.h"

namespace engine {
class TypeInfo;
}

// Shared by the two components: the lookups and writes over one target text.
class LocalizeTextBase : public engine::Behaviour {
 public:
  // Found: remembers key, writes and returns the value. A miss warns (when
  // debug is on) and leaves key and text as they were.
  std::string Set(const std::string& key);
  // Remembers key; writes the module's value ("" on a miss) and returns it.
  std::string Set(const std::string& moduleName, const std::string& key);
  // Remembers key; writes the module's value formatted with ps.
  std::string SetFormat(const std::string& moduleName, const std::string& key, std::span<const engine::Value> ps);
  // Writes the remembered key's value formatted with ps; a miss does nothing.
  void SetParams(std::span<const engine::Value> ps);
  std::string ResetText() { return Set(_key); }

  const std::string& key() const { return _key; }
  void set_key(const std::string& value) { Set(value); }
  // The target text's string ("" when there is none).
  std::string text();

  std::string _key;

 protected:
  virtual bool DebugOn() const = 0;
  // The target text's string ("" without one) and its write (nothing without one).
  virtual std::string ReadText() = 0;
  virtual void WriteText(const std::string& value) = 0;
  virtual void AfterParams() {}
};

class LocalizeUIText : public LocalizeTextBase {
 public:
  static bool& debugOn();
  void Start() override;
  static const engine::TypeInfo& RegisterType();

  bool _initialized = false;

 protected:
  bool DebugOn() const override { return debugOn(); }
  std::string ReadText() override;
  void WriteText(const std::string& value) override;

 private:
  void FindComponents();
  engine::Ref<engine::Text> _text;
  engine::Ref<engine::RichText> _textPro;
};

class LocalizeUIGlyph : public LocalizeTextBase {
 public:
  static bool& debugOn();
  void Start() override;
  static const engine::TypeInfo& RegisterType();

  bool _hasInit = false;

 protected:
  bool DebugOn() const override { return debugOn(); }
  std::string ReadText() override;
  void WriteText(const std::string& value) override;
  void AfterParams() override { _hasInit = true; }

 private:
  engine::RichText* MeshPro();
  bool _looked = false;
  engine::Ref<engine::RichText> _meshPro;
};
