#pragma once
// The engine's default controls, made from code the way the editor's menu
// makes them (at the scene root, unparented):
//   CreateButton: "Button" 160 x 30 with a sliced image (the standard
//   sprite) and a button aimed at it, and a child "Text" stretched over it
//   that reads "Button", centred, size 14, dark grey.

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/render/texture.h"

namespace engine {

class DefaultControls {
 public:
  // The sprites and font the controls use; empty ones leave the graphics plain.
  struct Resources {
    Ref<Sprite> standard;
  };

  static SceneObject* CreateButton(const Resources& resources = {});

  static const TypeInfo& RegisterType();
};

}  // namespace engine
