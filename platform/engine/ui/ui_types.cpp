/*
 * Registers the built-in UI and rendering types by calling their static RegisterType functions one
 * after another. It keeps no state of its own. In the RegisterType functions of UIBehaviour,
 * PersistentCall, UIEvent and UIVertex, a function-local static holds the result, so the builder
 * chain runs once and later calls return the same type record.
 */
#include "platform/engine/ui/ui_types.h"

#include "platform/engine/math/random.h"
#include "platform/engine/render/animation_curve.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/default_controls.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/layers.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/mask.h"
#include "platform/engine/ui/raycast.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/text_generator.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

// A type left out of this list is registered by this call only if a listed one pulls it in, as
// UIEvent<> does with UIEventBase. UIEvent<> and UIBehaviour, among others, call EnsureEngineTypes
// first, so when the engine's own registration calls this function, EnsureEngineTypes is entered
// again while that registration is still running.
void RegisterUITypes() {
  Random::RegisterType();
  AnimationCurve::RegisterType();
  Gradient::RegisterType();
  Camera::RegisterType();
  Texture2D::RegisterType();
  Sprite::RegisterType();
  Material::RegisterType();
  LayerMask::RegisterType();
  SortingLayer::RegisterType();
  PersistentCall::RegisterType();
  // Covers the event without arguments only; each other argument list is a separate instantiation
  // with its own static.
  UIEvent<>::RegisterType();
  UIBehaviour::RegisterType();
  Canvas::RegisterType();
  CanvasScaler::RegisterType();
  CanvasGroup::RegisterType();
  GraphicRaycaster::RegisterType();
  Image::RegisterType();
  RawImage::RegisterType();
  Text::RegisterType();
  RichText::RegisterType();
  Button::RegisterType();
  ToggleGroup::RegisterType();
  Toggle::RegisterType();
  Slider::RegisterType();
  Scrollbar::RegisterType();
  InputField::RegisterType();
  DefaultControls::RegisterType();
  AxisEventData::RegisterType();
  StandaloneInputModule::RegisterType();
  PointerEventData::RegisterType();
  Mesh::RegisterType();
  UIVertex::RegisterType();
  CanvasRenderer::RegisterType();
  BaseMeshEffect::RegisterType();
  UICharInfo::RegisterType();
  UILineInfo::RegisterType();
  TextGenerationSettings::RegisterType();
  LayoutElement::RegisterType();
  HorizontalLayoutGroup::RegisterType();
  VerticalLayoutGroup::RegisterType();
  GridLayoutGroup::RegisterType();
  ContentSizeFitter::RegisterType();
  LayoutUtility::RegisterType();
  RaycastResult::RegisterType();
  RectTransformUtility::RegisterType();
  RectMask2D::RegisterType();
  Mask::RegisterType();
  MaskUtilities::RegisterType();
  EventTrigger::RegisterType();
  ScrollRect::RegisterType();
}

}  // namespace engine
