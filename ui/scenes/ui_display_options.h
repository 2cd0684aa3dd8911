#pragma once
// UIDisplayOptions: what a show, hide or focus request hands to the listeners
// of UI pieces: caller data, where a hidden piece goes among its siblings when
// shown (negative counts from the end, -1 last) and whether to show it
// without taking the focus. A null options pointer means "no options".

#include <memory>
#include <string>

#include "platform/engine/base/value.h"

class UIDisplayOptions : public engine::HostObject {
 public:
  engine::Value userData;
  // Carried for listeners; the pieces themselves do not read it.
  bool moveToTop = true;
  int siblingIndex = -1;
  bool withoutFocus = false;

  const engine::TypeInfo* GetTypeInfo() const override;
  std::string ToString() const override { return "UIDisplayOptions"; }
};

using UIDisplayOptionsPtr = std::shared_ptr<UIDisplayOptions>;
