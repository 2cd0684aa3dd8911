#pragma once
// Text components: Text holds its string, font, size, style, alignment,
// overflow and best-fit switches and lays its characters out by the text
// model (text_generator.h) into its rect when its mesh is built; the
// rich-text component RichText lays out by the same model with a float size,
// links, horizontal space and overflow modes, and reports per-character,
// per-line and per-link records (TextInfo). Changing what would change the
// drawn text marks vertices and layout dirty.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

class TextGenerator;

// A font as a record: its name and the size it was made for.
class Font : public DataAsset {
 public:
  int fontSize() const { return font_size_; }
  bool dynamic() const { return dynamic_; }
  static Font* Create(std::string name, int font_size = 16);
  static const TypeInfo& RegisterType();

 private:
  int font_size_ = 16;
  bool dynamic_ = true;
};

enum class TextAnchor : int32_t {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };

class Text : public MaskableGraphic {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string v);
  Font* font() const { return font_.Get(); }
  void set_font(Font* f);
  int fontSize() const { return font_size_; }
  void set_fontSize(int v);
  FontStyle fontStyle() const { return font_style_; }
  void set_fontStyle(FontStyle v);
  float lineSpacing() const { return line_spacing_; }
  void set_lineSpacing(float v);
  bool supportRichText() const { return rich_text_; }
  void set_supportRichText(bool v);
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor v);
  bool alignByGeometry() const { return align_by_geometry_; }
  void set_alignByGeometry(bool v);
  HorizontalWrapMode horizontalOverflow() const { return h_overflow_; }
  void set_horizontalOverflow(HorizontalWrapMode v);
  VerticalWrapMode verticalOverflow() const { return v_overflow_; }
  void set_verticalOverflow(VerticalWrapMode v);
  bool resizeTextForBestFit() const { return best_fit_; }
  void set_resizeTextForBestFit(bool v);
  int resizeTextMinSize() const { return best_fit_min_; }
  void set_resizeTextMinSize(int v);
  int resizeTextMaxSize() const { return best_fit_max_; }
  void set_resizeTextMaxSize(int v);
  // The canvas's scale factor (1 without a canvas): pixels per unit of the text.
  float pixelsPerUnit() const;

  Texture2D* mainTexture() const override { return nullptr; }

  // The generator of the last mesh (laid out in the rect).
  TextGenerator& cachedTextGenerator() const;
  // The generator the preferred sizes use.
  TextGenerator& cachedTextGeneratorForLayout() const;
  // Unwrapped width of the widest line; height of all lines wrapped in the rect's width.
  float preferredWidth() const;
  float preferredHeight() const;

  Text();
  ~Text() override;

  static const TypeInfo& RegisterType();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  template <class V>
  void SetField(V& field, V value);

  std::string text_;
  Ref<Font> font_;
  int font_size_ = 14;
  FontStyle font_style_ = FontStyle::Normal;
  float line_spacing_ = 1.0f;
  bool rich_text_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool align_by_geometry_ = false;
  HorizontalWrapMode h_overflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode v_overflow_ = VerticalWrapMode::Truncate;
  bool best_fit_ = false;
  int best_fit_min_ = 10;
  int best_fit_max_ = 40;
  std::unique_ptr<TextGenerator> generator_;
  std::unique_ptr<TextGenerator> layout_generator_;
};

// How the rich-text component treats text that does not fit its rect (text_generator.h).
enum class TextOverflowMode : int32_t { Overflow = 0, Ellipsis = 1, Masking = 2, Truncate = 3 };

class TextInfo;

class RichText : public MaskableGraphic {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string v);
  Font* font() const { return font_.Get(); }
  void set_font(Font* f);
  float fontSize() const { return font_size_; }
  void set_fontSize(float v);
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor v);
  TextOverflowMode overflowMode() const { return overflow_mode_; }
  void set_overflowMode(TextOverflowMode v);
  bool enableWordWrapping() const { return word_wrap_; }
  void set_enableWordWrapping(bool v);
  float lineSpacing() const { return line_spacing_; }
  void set_lineSpacing(float v);
  bool richText() const { return rich_text_; }
  void set_richText(bool v);

  // The text info of the current text in the current rect, laid out again
  // first when anything it depends on changed.
  const std::shared_ptr<TextInfo>& textInfo() const;
  // Lays `text` out as this component would, without drawing it or touching
  // the component's own text info: a new record each call.
  std::shared_ptr<TextInfo> GetTextInfo(std::string_view text) const;
  // Lays the current text out and rebuilds the mesh now.
  void ForceMeshUpdate();
  // Unwrapped width of the widest line; height of all lines wrapped in the rect's width.
  float preferredWidth() const;
  float preferredHeight() const;

  Texture2D* mainTexture() const override { return nullptr; }

  RichText();
  ~RichText() override;

  static const TypeInfo& RegisterType();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  struct LayoutKey {
    std::string text;
    float font_size = 0.0f, line_spacing = 0.0f;
    int alignment = 0, overflow = 0;
    bool wrap = false, rich = false;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    Color32 color;
    bool operator==(const LayoutKey&) const = default;
  };
  void Changed();
  void LayOut(std::string_view text, TextInfo& info) const;
  bool KeyMatches() const;
  void StoreKey() const;

  std::string text_;
  Ref<Font> font_;
  float font_size_ = 36.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  TextOverflowMode overflow_mode_ = TextOverflowMode::Overflow;
  bool word_wrap_ = true;
  float line_spacing_ = 1.0f;
  bool rich_text_ = true;
  std::unique_ptr<TextGenerator> generator_;
  mutable std::shared_ptr<TextInfo> info_;
  mutable LayoutKey key_;
  mutable bool key_valid_ = false;
};

}  // namespace engine
