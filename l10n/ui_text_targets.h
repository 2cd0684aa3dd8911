#pragma once
// How the localised text components reach the text of a UI object: the engine
// UI's rich-text component and its plain text component, each found on a scene
// object and read or written as a string. The engine UI installs both kinds;
// until then no object has either and the components write nothing.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"

namespace ULocalization {

struct TextKind {
  std::function<engine::Component*(engine::SceneObject&)> find;
  std::function<std::string(engine::Component&)> get;
  std::function<void(engine::Component&, const std::string&)> set;
  explicit operator bool() const { return find && get && set; }
};

class UITextTargets {
 public:
  static void SetRichText(TextKind kind);
  static void SetPlainText(TextKind kind);
  static const TextKind& RichText();
  static const TextKind& PlainText();
};

}  // namespace ULocalization
