#pragma once
// The text model: how a text lays out its characters. It is fixed and
// deterministic (no font files), so positions can be asserted exactly.
//
// Units. A character of size s (the font size, or a <size=> tag's value):
//   ascent 0.8 s above the baseline, descent 0.2 s below it;
//   advance 0.5 s below U+3000 and 1.0 s from U+3000 (characters outside the
//   Basic Multilingual Plane count as from U+3000).
// Records. The UTF-8 string is read as UTF-16: one UICharInfo per UTF-16 code
// unit (cursorPos: left edge and the top of its line; charWidth: its
// advance). The second unit of a surrogate pair, '\n', '\r' and every unit of a
// rich-text tag have width 0; a malformed UTF-8 byte reads as U+FFFD.
// Rich text (when enabled). The tags <b>, <i>, <color=...>, <size=N>,
// <material=N>, <quad ...> and their closers (</b>, </i>, </color>, </size>,
// </material>) are zero-width characters; a tag that does not parse is text.
// <size=N> sets the size of the characters up to its </size>. A quad
// <quad size=S width=W .../> puts width S x W on the tag's first unit ('<')
// and raises its line to size S.
// Lines. A line's size is the largest character size on it (at least the
// text's size); its height is that size x lineSpacing. Line i's top is the
// previous top minus the previous height; its baseline lies 0.8 x line size
// below its top. UILineInfo holds startCharIdx, height, topY, ascender
// (0.8 x size) and descender (-0.2 x size).
// Wrapping (horizontal Wrap). A character whose right edge would pass the
// width breaks the line after the last space on it; with no space on the line
// the character starts the new line (a line always takes one character).
// Spaces never break a line by themselves. '\n' ends a line.
// Alignment. Each line is placed horizontally by the anchor (left, centre,
// right) by its width without trailing spaces; the block of kept lines
// vertically (upper, middle, lower) in the extents, whose origin is the pivot.
// Truncation (vertical Truncate). Lines are kept while their total height fits
// the extents' height; characterCountVisible counts the characters of the
// kept lines (the whole text with vertical Overflow).
// Best fit. The largest integer size from resizeTextMinSize to
// resizeTextMaxSize at which every line fits (wrapped in the width without
// breaking a word, all lines in the height); the minimum when none does
// (fontSizeUsedForBestFit).
// Preferred sizes. Preferred width: the widest line laid out without wrapping;
// preferred height: the height of all lines laid out in the extents' width.
// Mesh. One quad per visible character, vertices top-left, top-right,
// bottom-right, bottom-left, from (x, baseline + 0.8 s) to
// (x + width, baseline - 0.2 s); zero-width characters are zero-area quads at
// (x, baseline), so character index x 6 addresses a glyph in the stream.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/vertex_helper.h"

namespace engine {

struct UICharInfo {
  Vector2 cursorPos;
  float charWidth = 0.0f;
  static const TypeInfo& RegisterType();
};

struct UILineInfo {
  int startCharIdx = 0;
  int height = 0;  // rounded from the exact height (heightF)
  float heightF = 0.0f;
  float topY = 0.0f;
  float leading = 0.0f;
  float ascender = 0.0f;
  float descender = 0.0f;
  static const TypeInfo& RegisterType();
};

struct TextGenerationSettings {
  Ref<Font> font;
  Color color = Color::White();
  int fontSize = 14;
  float fontSizeF = 0.0f;  // used instead of fontSize when above 0 (rich-text component)
  float lineSpacing = 1.0f;
  bool richText = true;
  float scaleFactor = 1.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  bool alignByGeometry = false;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool updateBounds = false;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  Vector2 generationExtents;
  Vector2 pivot{0.5f, 0.5f};
  bool generateOutOfBounds = false;
  static const TypeInfo& RegisterType();
};

// Per-character extras the rich-text component reads back.
struct TextCharExtra {
  float size = 0.0f;      // the character's size
  float baseline = 0.0f;  // its line's baseline
  int line = 0;
};

class TextGenerator {
 public:
  // Lays out `text`; false (and nothing laid out) without a font.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  // As Populate, laying out even without a font (the model needs none).
  void Layout(std::string_view text, const TextGenerationSettings& settings);

  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

  const std::vector<UICharInfo>& characters() const { return chars_; }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  const std::vector<TextCharExtra>& extras() const { return extras_; }
  int characterCount() const { return static_cast<int>(chars_.size()); }
  int characterCountVisible() const { return visible_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  Rect rectExtents() const { return extents_; }
  int fontSizeUsedForBestFit() const { return best_fit_size_; }
  // The settings a text would generate with for `extents`.
  static TextGenerationSettings GetGenerationSettings(const Text& text, Vector2 extents);

  // One quad per visible character into `vh` (appended), coloured `color`.
  void FillVertices(VertexHelper& vh, Color32 color) const;

  // The advance of one code point at size s.
  static float Advance(uint32_t code_point, float size) { return code_point < 0x3000 ? 0.5f * size : size; }

 private:
  struct Unit {
    uint32_t cp = 0;    // the code point (for the first unit of a pair)
    float width = 0.0f;
    float size = 0.0f;  // the character's size
    float line_size = 0.0f;  // what it raises its line to (quads), else its size
    bool space = false;
    bool newline = false;
  };
  void Decode(std::string_view text, const TextGenerationSettings& s, float size);
  // Breaks units_ into lines for a width (<= 0: no wrapping); fills lines_ (start, size).
  void BreakLines(float width, float line_spacing);
  void Place(const TextGenerationSettings& s);
  bool Fits(const TextGenerationSettings& s) const;

  std::vector<Unit> units_;
  std::vector<UICharInfo> chars_;
  std::vector<UILineInfo> lines_;
  std::vector<float> line_sizes_;
  std::vector<float> line_widths_;
  std::vector<TextCharExtra> extras_;
  int visible_ = 0;
  bool word_broken_ = false;
  Rect extents_;
  int best_fit_size_ = 0;
};

}  // namespace engine
