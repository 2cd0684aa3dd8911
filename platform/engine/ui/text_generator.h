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
// </material>) are zero-width characters; a tag that does not parse is text
// (so is one of more than 1025 characters, '<' to '>'). <size=N> sets the
// size of the characters up to its </size>. A quad <quad size=S width=W .../>
// puts width S x W on the tag's first unit ('<') and raises its line to S.
// Colours. <color=C> colours the characters up to its </color>; tags nest
// (a closer restores the colour outside it; a closer without an opener is
// still markup). C is #RGB, #RGBA, #RRGGBB or #RRGGBBAA (hex, either case;
// one digit d stands for dd), or one of aqua, black, blue, brown, cyan,
// darkblue, fuchsia, gray, green, grey, lightblue, lime, magenta, maroon,
// navy, olive, orange, purple, red, silver, teal, white, yellow (lower case),
// optionally in quotes; any other value leaves the tag as text. Characters
// outside every colour tag are white. A glyph's vertex colour is its tag
// colour times the graphic's colour (channel by channel in 0..1, rounded to
// 8 bits); outside colour tags it is the graphic's colour exactly.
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
//
// The rich-text component (RichText) lays out by the same model with its
// float size, and knows two more tags: <space=N> (N, Npx or N em as "Nem";
// negative reads as 0) puts width N on its first unit, like a quad that does
// not raise its line; <link=ID> ... </link> marks a link (ID optionally in
// quotes). Links do not nest: a <link=> inside an open link ends that link
// before its '<'; an unclosed link runs to the end; a </link> without an
// open link is markup alone.
// Its text info (TextInfo) counts *characters*: every code point that is not
// markup (a pair is one character; '\n', spaces and U+00A0 are characters).
// TextCharacterInfo: `character` (the code point), `index` (its UTF-16 index
// in the source), `lineNumber`, `linkIndex` (-1 outside links), `pointSize`,
// `baseLine`, `ascender` (baseline + 0.8 s), `descender` (baseline - 0.2 s),
// `xAdvance` (its right edge), the corners `bottomLeft`, `topLeft`,
// `topRight`, `bottomRight` from (x, descender) to (x + advance, ascender)
// (zero width for '\n'), `color` (tag colour times the component's colour),
// `vertexIndex` (4 x its index) and `isVisible`: it draws a glyph (not a
// space, tab, '\n', '\r', U+00A0 or U+3000) and is not cut by the overflow
// mode.
// TextLineInfo: `firstCharacterIndex`, `lastCharacterIndex`,
// `characterCount`, `visibleCharacterCount`, `baseline`, `ascender`
// (baseline + 0.8 x line size), `descender` (baseline - 0.2 x line size),
// `lineHeight` (line size x lineSpacing) and `width` (without trailing
// spaces). A line without characters (a text of markup only) has
// lastCharacterIndex = firstCharacterIndex - 1.
// TextLinkInfo: `linkId`, `markupStartIndex` and `markupLength` (UTF-16
// units of the source from the opening tag's '<' through the closer's '>'),
// `linkTextFirstCharacterIndex` (the character index of the link's first
// text character: the count of characters before it, also for an empty
// link) and `linkTextLength` (its characters), `linkText` (their UTF-8).
// lineInfo lists every line of the layout, also lines an overflow mode hid.
// firstOverflowCharacterIndex: the first character an overflow mode hid, -1
// when none was (isTruncated).
// Overflow modes (TextOverflowMode), with word wrapping in the rect's width
// when enableWordWrapping is on:
//   Overflow: every character is shown, also beyond the rect.
//   Truncate: the lines are kept while their total height fits the rect's
//     height (the kept block is placed by the vertical anchor); with word
//     wrapping off, a character whose right edge passes the rect's width
//     (measured from its line's left edge) is cut too. The first cut
//     character and all after it are hidden (firstOverflowCharacterIndex).
//   Ellipsis: as Truncate; when a character that draws a glyph is hidden,
//     the last kept line ends with U+2026 (advance 0.5 x the size of the
//     character it follows, at that character's right edge, in its colour):
//     trailing whitespace of the kept text is dropped, then kept characters
//     from the end while the ellipsis would end more than the rect's width
//     from the line's left edge (the line's first character stays). The
//     ellipsis takes the record of the first character it displaces (its
//     `character` becomes U+2026, its line, size and corners those of the
//     ellipsis, visible, no link); every record after it is hidden and
//     firstOverflowCharacterIndex is the record after it. Nothing kept (no
//     line fits): no ellipsis.
//   Masking: as Overflow, but a character is visible only when its box
//     overlaps the rect, and its quad is cut to the rect (uv cut alike).
// Mesh of the rich-text component: one quad per character record, vertices
// bottom-left, top-left, top-right, bottom-right (uv 0,0 / 0,1 / 1,1 / 1,0),
// triangles 0-1-2 and 2-3-0; a hidden character is a zero-area quad at
// (x, baseline), so character index x 6 addresses its glyph in the stream.
// Preferred sizes: as Text's, at the component's size.
// Text info is laid out again on reading textInfo() and in the mesh pass when
// the text, a layout setting, the rect or the colour changed; GetTextInfo(s)
// lays s out into a new record and leaves the component's own alone.
// Links under a point: RichTextUtility::FindIntersectingLink takes the screen
// point into the text's rect (the stand-in has no projection: a screen point
// is the world point; the camera is not used) and answers the index of the
// first link with a shown character (a record before the overflow cut; with
// Masking, the point also inside the rect) whose box holds the point
// (edges included), or -1.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector3.h"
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
  bool linkAndSpaceTags = false;  // <link=>, </link> and <space=> (the rich-text component)
  static const TypeInfo& RegisterType();
};

// Per-character extras the rich-text component reads back.
struct TextCharExtra {
  float size = 0.0f;      // the character's size
  float baseline = 0.0f;  // its line's baseline
  int line = 0;
  uint32_t codePoint = 0;  // 0 for the second unit of a pair
  Color32 color{255, 255, 255, 255};  // its <color=> tag's
  int link = -1;           // the link it is text of (link and space tags on)
  bool markup = false;     // a unit of a tag
  bool lowSurrogate = false;
};

// A <link=ID>...</link> in UTF-16 units of the source.
struct TextLinkSpan {
  int markupStart = 0;   // the opening tag's '<'
  int markupEnd = 0;     // one past the closing tag's '>'
  int contentStart = 0;  // one past the opening tag's '>'
  int contentEnd = 0;    // the closing tag's '<'
  std::string id;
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
  // Every line, also those vertical truncation dropped from lines().
  const std::vector<UILineInfo>& allLines() const { return all_lines_; }
  // The size and width (without trailing spaces) of line i of allLines().
  float lineSize(int i) const { return line_sizes_[static_cast<size_t>(i)]; }
  float lineWidth(int i) const { return line_widths_[static_cast<size_t>(i)]; }
  const std::vector<TextLinkSpan>& links() const { return links_; }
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
    bool markup = false;
    bool low = false;
    Color32 color{255, 255, 255, 255};
    int link = -1;
  };
  void Decode(std::string_view text, const TextGenerationSettings& s, float size);
  // Breaks units_ into lines for a width (<= 0: no wrapping); fills lines_ (start, size).
  void BreakLines(float width, float line_spacing);
  void Place(const TextGenerationSettings& s);
  bool Fits(const TextGenerationSettings& s) const;

  std::vector<Unit> units_;
  std::vector<UICharInfo> chars_;
  std::vector<UILineInfo> lines_;
  std::vector<UILineInfo> all_lines_;
  std::vector<TextLinkSpan> links_;
  std::vector<float> line_sizes_;
  std::vector<float> line_widths_;
  std::vector<TextCharExtra> extras_;
  int visible_ = 0;
  bool word_broken_ = false;
  Rect extents_;
  int best_fit_size_ = 0;
};

// ---- the rich-text component's text info ----

struct TextCharacterInfo {
  uint32_t character = 0;
  int index = 0;
  int lineNumber = 0;
  int linkIndex = -1;
  bool isVisible = false;
  float pointSize = 0.0f;
  float baseLine = 0.0f;
  float ascender = 0.0f;
  float descender = 0.0f;
  float xAdvance = 0.0f;
  Vector3 bottomLeft, topLeft, topRight, bottomRight;
  Color32 color{255, 255, 255, 255};
  int vertexIndex = 0;
  static const TypeInfo& RegisterType();
};

struct TextLineInfo {
  int firstCharacterIndex = 0;
  int lastCharacterIndex = -1;
  int characterCount = 0;
  int visibleCharacterCount = 0;
  float baseline = 0.0f;
  float ascender = 0.0f;
  float descender = 0.0f;
  float lineHeight = 0.0f;
  float width = 0.0f;
  static const TypeInfo& RegisterType();
};

struct TextLinkInfo {
  std::string linkId;
  int markupStartIndex = 0;
  int markupLength = 0;
  int linkTextFirstCharacterIndex = 0;
  int linkTextLength = 0;
  std::string linkText;
  const std::string& GetLinkID() const { return linkId; }
  const std::string& GetLinkText() const { return linkText; }
  static const TypeInfo& RegisterType();
};

// What a layout of one string gave (see the rich-text component above).
class TextInfo : public HostObject {
 public:
  std::string text;  // the string laid out
  std::vector<TextCharacterInfo> characterInfo;
  std::vector<TextLineInfo> lineInfo;
  std::vector<TextLinkInfo> linkInfo;
  // The first character an overflow mode hid (-1: none).
  int firstOverflowCharacterIndex = -1;
  bool isTruncated() const { return firstOverflowCharacterIndex >= 0; }

  int characterCount() const { return static_cast<int>(characterInfo.size()); }
  int lineCount() const { return static_cast<int>(lineInfo.size()); }
  int linkCount() const { return static_cast<int>(linkInfo.size()); }
  int visibleCharacterCount() const;
  // Out-of-range indices give an empty record.
  TextCharacterInfo GetCharacterInfo(int i) const;
  TextLineInfo GetLineInfo(int i) const;
  TextLinkInfo GetLinkInfo(int i) const;

  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& RegisterType();
};

class Camera;
class RichText;

class RichTextUtility {
 public:
  // The index of the link of `text` under the screen point, or -1.
  static int FindIntersectingLink(RichText* text, Vector2 position, Camera* camera);
  static const TypeInfo& RegisterType();
};

namespace text_detail {
void AppendUtf8(std::string& out, uint32_t code_point);
// The tag colour times the graphic's colour (the graphic's exactly under white).
Color32 Tint(Color32 tag, Color32 graphic);
}  // namespace text_detail

}  // namespace engine
