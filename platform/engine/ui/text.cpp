/*
 * Implements the Text component's setters, mesh building and preferred sizes, along with font
 * creation and the type registration of both. Setters store a value and mark the component dirty;
 * the text is laid out later, when OnPopulateMesh runs or a preferred size is read. Drawing and
 * measuring each have their own generator, so asking for a size leaves the layout behind the
 * current mesh alone.
 */
#include "platform/engine/ui/text.h"

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/text_generator.h"

namespace engine {

// The size is stored as given. The dynamic flag keeps its default of true, as there is no setter
// for it.
Font* Font::Create(std::string name, int font_size) {
  auto* f = DataAsset::Create<Font>();
  f->SetName(std::move(name));
  f->font_size_ = font_size;
  return f;
}

template <class V>
void Text::SetField(V& field, V value) {
  // Equal values stop here, so writing the same text every frame costs a comparison and no
  // rebuild. On a new Text, set_fontSize(14) does nothing, as 14 is the default.
  if (field == value) return;
  field = std::move(value);
  // Both marks are needed: the vertices for the drawn glyphs, and the layout because the preferred
  // size may have changed too.
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::set_text(std::string v) { SetField(text_, std::move(v)); }
void Text::set_font(Font* f) {
  // Compares the objects referred to, so two fonts with the same name and size still count as a
  // change.
  if (font_.Get() == f) return;
  font_ = Ref<Font>(f);
  // Goes further than SetField, which marks only vertices and layout.
  SetAllDirty();
}
void Text::set_fontSize(int v) { SetField(font_size_, v); }
void Text::set_fontStyle(FontStyle v) { SetField(font_style_, v); }
void Text::set_lineSpacing(float v) { SetField(line_spacing_, v); }
void Text::set_supportRichText(bool v) { SetField(rich_text_, v); }
void Text::set_alignment(TextAnchor v) { SetField(alignment_, v); }
void Text::set_alignByGeometry(bool v) { SetField(align_by_geometry_, v); }
void Text::set_horizontalOverflow(HorizontalWrapMode v) { SetField(h_overflow_, v); }
void Text::set_verticalOverflow(VerticalWrapMode v) { SetField(v_overflow_, v); }
// The best-fit switch and its two limits are separate fields: changing a limit marks the text
// dirty even while best fit is off.
void Text::set_resizeTextForBestFit(bool v) { SetField(best_fit_, v); }
void Text::set_resizeTextMinSize(int v) { SetField(best_fit_min_, v); }
void Text::set_resizeTextMaxSize(int v) { SetField(best_fit_max_, v); }

// Both generators exist from construction on, which is why the accessors and layout methods use
// them without a null check.
Text::Text() : generator_(std::make_unique<TextGenerator>()), layout_generator_(std::make_unique<TextGenerator>()) {}
// Defined here because the header only forward-declares TextGenerator, and unique_ptr needs the
// complete type to delete it.
Text::~Text() = default;

// The reference is owned by this Text and must not outlive it.
TextGenerator& Text::cachedTextGenerator() const { return *generator_; }
TextGenerator& Text::cachedTextGeneratorForLayout() const { return *layout_generator_; }

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  const TextGenerationSettings s = TextGenerator::GetGenerationSettings(*this, {r.width, r.height});
  // Layout has to come first: FillVertices is given no text or settings and works from what the
  // generator holds. That layout stays available through cachedTextGenerator afterwards.
  generator_->Layout(text_, s);
  generator_->FillVertices(vh, vertexColor());
}

float Text::preferredWidth() const {
  // Zero extents keep the rect out of the result, so the width does not depend on the size a
  // parent layout has already given.
  TextGenerationSettings s = TextGenerator::GetGenerationSettings(*this, {0.0f, 0.0f});
  return layout_generator_->GetPreferredWidth(text_, s);
}

float Text::preferredHeight() const {
  const Rect r = GetPixelAdjustedRect();
  // Only the width is passed on: a rect of 200 by 50 gives {200, 0}. The height therefore doesn't
  // feed back into itself, but it has to be read again once the width changes.
  TextGenerationSettings s = TextGenerator::GetGenerationSettings(*this, {r.width, 0.0f});
  return layout_generator_->GetPreferredHeight(text_, s);
}

float Text::pixelsPerUnit() const {
  // The null test covers a Text that has no canvas.
  Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

const TypeInfo& Font::RegisterType() {
  // Runs on each call, before the static below is first built.
  detail::EnsureEngineTypes();
  // The lambda runs once, on the first call; later calls return the same record.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Font>("TarnEngine.Font")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .ReadOnly("fontSize", &Font::fontSize)
        .ReadOnly("dynamic", &Font::dynamic)
        .Serialized("fontSize", &Font::font_size_)
        .Serialized("dynamic", &Font::dynamic_)
        .Done();
  }();
  return t;
}

const TypeInfo& Text::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The base class and Font come first, since the Text record below refers to both.
    MaskableGraphic::RegisterType();
    Font::RegisterType();
    // The enums are registered ahead of the properties that use them. Each string is the name
    // scripts and data see, so renaming a C++ enumerator does not change it.
    TypeBuilder<TextAnchor>("TarnEngine.TextAnchor")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("UpperLeft", TextAnchor::UpperLeft)
        .Enum("UpperCenter", TextAnchor::UpperCenter)
        .Enum("UpperRight", TextAnchor::UpperRight)
        .Enum("MiddleLeft", TextAnchor::MiddleLeft)
        .Enum("MiddleCenter", TextAnchor::MiddleCenter)
        .Enum("MiddleRight", TextAnchor::MiddleRight)
        .Enum("LowerLeft", TextAnchor::LowerLeft)
        .Enum("LowerCenter", TextAnchor::LowerCenter)
        .Enum("LowerRight", TextAnchor::LowerRight)
        .Done();
    TypeBuilder<FontStyle>("TarnEngine.FontStyle")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Normal", FontStyle::Normal)
        .Enum("Bold", FontStyle::Bold)
        .Enum("Italic", FontStyle::Italic)
        .Enum("BoldAndItalic", FontStyle::BoldAndItalic)
        .Done();
    TypeBuilder<HorizontalWrapMode>("TarnEngine.HorizontalWrapMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Wrap", HorizontalWrapMode::Wrap)
        .Enum("Overflow", HorizontalWrapMode::Overflow)
        .Done();
    TypeBuilder<VerticalWrapMode>("TarnEngine.VerticalWrapMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Truncate", VerticalWrapMode::Truncate)
        .Enum("Overflow", VerticalWrapMode::Overflow)
        .Done();
    // The text getter is a lambda that returns a copy, so callers hold no reference into the
    // component. Preferred sizes and pixelsPerUnit are computed, hence read-only and not
    // serialized. Serialized entries point straight at the fields, so writing through them skips
    // SetField and its dirty marks, unlike the properties. A new setting needs both a Property and
    // a Serialized line to be scriptable and stored.
    return TypeBuilder<Text>("TarnEngine.UI.Text")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<MaskableGraphic>()
        .ReadOnly("preferredWidth", &Text::preferredWidth)
        .ReadOnly("preferredHeight", &Text::preferredHeight)
        .Property("text", [](const Text& x) { return x.text(); }, [](Text& x, std::string v) { x.set_text(std::move(v)); })
        .Property("font", &Text::font, &Text::set_font)
        .Property("fontSize", &Text::fontSize, &Text::set_fontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::set_fontStyle)
        .Property("lineSpacing", &Text::lineSpacing, &Text::set_lineSpacing)
        .Property("supportRichText", &Text::supportRichText, &Text::set_supportRichText)
        .Property("alignment", &Text::alignment, &Text::set_alignment)
        .Property("alignByGeometry", &Text::alignByGeometry, &Text::set_alignByGeometry)
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::set_horizontalOverflow)
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::set_verticalOverflow)
        .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::set_resizeTextForBestFit)
        .Property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::set_resizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::set_resizeTextMaxSize)
        .ReadOnly("pixelsPerUnit", &Text::pixelsPerUnit)
        .Serialized("text", &Text::text_)
        .Serialized("font", &Text::font_)
        .Serialized("fontSize", &Text::font_size_)
        .Serialized("fontStyle", &Text::font_style_)
        .Serialized("lineSpacing", &Text::line_spacing_)
        .Serialized("supportRichText", &Text::rich_text_)
        .Serialized("alignment", &Text::alignment_)
        .Serialized("alignByGeometry", &Text::align_by_geometry_)
        .Serialized("horizontalOverflow", &Text::h_overflow_)
        .Serialized("verticalOverflow", &Text::v_overflow_)
        .Serialized("resizeTextForBestFit", &Text::best_fit_)
        .Serialized("resizeTextMinSize", &Text::best_fit_min_)
        .Serialized("resizeTextMaxSize", &Text::best_fit_max_)
        .Done();
  }();
  return t;
}

}  // namespace engine
