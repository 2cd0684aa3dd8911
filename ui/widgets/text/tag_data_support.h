#pragma once
// TagDataSupport: holds the callback that tagged texts use to turn a link's
// value into a URL; set by scripts or scene data. No behaviour of its own.

#include <string>

#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"

namespace LanternbrookUI {

class TagDataSupport : public engine::Behaviour {
 public:
  using UrlLoader = engine::Delegate<std::string(std::string, std::string)>;

  UrlLoader urlLoader;

  static const engine::TypeInfo& RegisterType();
};

}  // namespace LanternbrookUI
