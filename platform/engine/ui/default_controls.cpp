/*
 * Builds a ready-made button as a two-object hierarchy and exposes that builder to reflection. The
 * parent carries the image and the button that targets it, and the child carries the caption. The
 * reflected method takes no arguments, so a caller through reflection gets the default, empty
 * resources.
 */
#include "platform/engine/ui/default_controls.h"

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/text.h"

namespace engine {

SceneObject* DefaultControls::CreateButton(const Resources& resources) {
  SceneObject* o = SceneObject::CreateUI("Button");
  o->GetRectTransform()->SetSizeDelta({160.0f, 30.0f});
  auto* image = o->AddComponent<Image>();
  image->set_sprite(resources.standard.Get());
  image->set_type(Image::Type::Sliced);
  auto* button = o->AddComponent<Button>();
  button->set_targetGraphic(image);
  SceneObject* label = SceneObject::CreateUI("Text", o);
  RectTransform* rt = label->GetRectTransform();
  // Anchors on opposite corners tie the label to its parent's edges, so a zero size delta means
  // exactly the parent's size, 160 x 30 here.
  rt->SetAnchorMin({0.0f, 0.0f});
  rt->SetAnchorMax({1.0f, 1.0f});
  rt->SetSizeDelta({0.0f, 0.0f});
  auto* text = label->AddComponent<Text>();
  text->set_text("Button");
  text->set_fontSize(14);
  text->set_alignment(TextAnchor::MiddleCenter);
  text->set_color({50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f});
  return o;
}

const TypeInfo& DefaultControls::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Button::RegisterType();
    Text::RegisterType();
    return TypeBuilder<DefaultControls>("TarnEngine.UI.DefaultControls")
        .Assembly(TypeRegistry::kEngineAssembly)
        .StaticMethod("CreateButton", [] { return CreateButton(); })
        .Done();
  }();
  return t;
}

}  // namespace engine
