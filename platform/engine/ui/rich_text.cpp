// The rich-text component: layout into a TextInfo, its mesh, links under a
// point. The model is described in text_generator.h.

#include <algorithm>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/raycast.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/text_generator.h"

namespace engine {

namespace {

// Ascent and descent are fractions of the point size and add up to 1, so a glyph box is as tall as
// its size. At size 20 on baseline 0 the ascender is 16 and the descender -4.
constexpr float kAscent = 0.8f;
constexpr float kDescent = 0.2f;
constexpr float kFit = 0.001f;  // slack for float sums when testing a fit
constexpr uint32_t kEllipsis = 0x2026;

// Includes the no-break space and the ideographic space. These characters keep a record and an
// advance but are never marked visible, never trigger a cut for width, and are trimmed in front of
// an ellipsis.
bool IsWhitespace(uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0 || cp == 0x3000;
}

// Translates the component's properties into generator settings. Layout passes the real extents;
// the preferred-size getters pass zero for the side they want left open.
TextGenerationSettings SettingsOf(const RichText& t, Vector2 extents) {
  TextGenerationSettings s;
  s.font = Ref<Font>(t.font());
  s.color = t.color();
  s.fontSizeF = t.fontSize();
  // The integer size drops the fraction, so 14.9 becomes 14; fontSizeF beside it carries the exact
  // value.
  s.fontSize = static_cast<int>(t.fontSize());
  s.lineSpacing = t.lineSpacing();
  s.richText = t.richText();
  s.textAnchor = t.alignment();
  s.linkAndSpaceTags = true;
  s.horizontalOverflow = t.enableWordWrapping() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
  const TextOverflowMode mode = t.overflowMode();
  // Truncate and Ellipsis both ask the generator to cut at the rect's height. Overflow and Masking
  // lay out the whole text; masking is applied afterwards to the records and the mesh.
  const bool cut = mode == TextOverflowMode::Truncate || mode == TextOverflowMode::Ellipsis;
  s.verticalOverflow = cut ? VerticalWrapMode::Truncate : VerticalWrapMode::Overflow;
  s.generationExtents = extents;
  // Without a rect transform the settings keep their default pivot.
  if (RectTransform* rt = t.rectTransform()) s.pivot = rt->Pivot();
  return s;
}

// Reads the ascender and descender already in `c`, so both must be set before this call.
void SetBox(TextCharacterInfo& c, float x, float width) {
  c.bottomLeft = {x, c.descender, 0.0f};
  c.topLeft = {x, c.ascender, 0.0f};
  c.topRight = {x + width, c.ascender, 0.0f};
  c.bottomRight = {x + width, c.descender, 0.0f};
  c.xAdvance = x + width;
}

// Ends the kept text of `info` with an ellipsis (see Ellipsis in text_generator.h).
void PlaceEllipsis(TextInfo& info, float width) {
  // Works on the finished records: finds the last kept line, drops characters from its end until
  // the ellipsis fits, then turns the first dropped record into the ellipsis. No record is added
  // or removed, so record indices and vertex indices stay valid.
  auto& rec = info.characterInfo;
  int k = info.firstOverflowCharacterIndex;
  // Covers both -1, where nothing overflowed, and 0, where there is no kept line to end.
  if (k <= 0) return;  // nothing kept
  bool glyph_hidden = false;
  for (size_t i = static_cast<size_t>(k); i < rec.size() && !glyph_hidden; ++i)
    glyph_hidden = !IsWhitespace(rec[i].character);
  // If only whitespace was cut, the reader loses nothing and the text stays as it is. Passing this
  // test also proves that slot k exists, which the write below depends on.
  if (!glyph_hidden) return;
  const int line = rec[static_cast<size_t>(k - 1)].lineNumber;
  // Walks back to the first record on the line of the last kept character; the ellipsis may not
  // back up past it.
  int first = k - 1;
  while (first > 0 && rec[static_cast<size_t>(first - 1)].lineNumber == line) --first;
  const float left = rec[static_cast<size_t>(first)].bottomLeft.x;
  // A copy, because the slot at `first` may itself become the ellipsis further down.
  const TextCharacterInfo line_first = rec[static_cast<size_t>(first)];
  float x = 0.0f, size = 0.0f;
  Color32 color = line_first.color;
  // Each pass trims trailing whitespace, measures, and gives up one more character if needed. The
  // ellipsis is half its point size wide. With left 0, width 100 and size 20, text ending at 95
  // would reach 105, so a character goes; text ending at 85 reaches 95 and fits.
  for (;;) {
    while (k > first && IsWhitespace(rec[static_cast<size_t>(k - 1)].character)) --k;
    // The ellipsis takes the size and colour of the character it follows, or of the line's first
    // character when none is left.
    if (k > first) {
      const TextCharacterInfo& before = rec[static_cast<size_t>(k - 1)];
      x = before.xAdvance;
      size = before.pointSize;
      color = before.color;
    } else {
      x = left;
      size = line_first.pointSize;
      color = line_first.color;
    }
    // Stopping at `first` ends the loop even in a rect narrower than the ellipsis, which is then
    // placed at the line's start regardless.
    if (k == first || x + 0.5f * size - left <= width + kFit) break;
    --k;
  }
  // Also hides the characters given up in the loop, which BuildInfo had marked visible.
  for (size_t i = static_cast<size_t>(k); i < rec.size(); ++i) rec[i].isVisible = false;
  TextCharacterInfo& e = rec[static_cast<size_t>(k)];
  e.character = kEllipsis;
  // The slot may have belonged to the next line, so its line number and baseline are moved to the
  // kept line. BuildInfo counts characters per line after this and relies on it.
  e.lineNumber = line;
  // Outside any link, so FindIntersectingLink never reports a hit on the ellipsis.
  e.linkIndex = -1;
  e.pointSize = size;
  e.baseLine = line_first.baseLine;
  e.ascender = e.baseLine + kAscent * size;
  e.descender = e.baseLine - kDescent * size;
  e.color = color;
  e.isVisible = true;
  // Must come after the ascender and descender above, which the box corners are built from.
  SetBox(e, x, 0.5f * size);
  // The ellipsis counts as kept text, so overflow begins one past it. This can equal the record
  // count when the replaced record was the last one.
  info.firstOverflowCharacterIndex = k + 1;
}

// The comparisons are strict: a glyph that merely touches the rect's edge does not overlap it.
bool Overlaps(const TextCharacterInfo& c, const Rect& r) {
  return c.xAdvance > r.x && c.bottomLeft.x < r.x + r.width && c.ascender > r.y && c.descender < r.y + r.height;
}

// Fills `info` from the generator's last layout of `text`.
void BuildInfo(const TextGenerator& g, std::string_view text, const TextGenerationSettings& s, TextOverflowMode mode,
               const Rect& rect, Color32 graphic_color, TextInfo& info) {
  // Three indexings meet here: units of the source text, as in `ex` and `ch`; records, which leave
  // out markup and low surrogates; and lines. The steps below run in a fixed order, since the
  // ellipsis and masking change records that the line counts then read.
  const auto& ex = g.extras();
  const auto& ch = g.characters();
  const auto& lines = g.allLines();
  const int n = static_cast<int>(ex.size());
  info.text.assign(text.data(), text.size());
  info.characterInfo.clear();
  info.lineInfo.clear();
  info.linkInfo.clear();
  info.firstOverflowCharacterIndex = -1;

  const bool cut_mode = mode == TextOverflowMode::Truncate || mode == TextOverflowMode::Ellipsis;
  // A unit index: units from here on are not shown. In Overflow and Masking modes it is n, so
  // nothing is cut and firstOverflowCharacterIndex stays -1.
  int cut = cut_mode ? g.characterCountVisible() : n;
  // Without wrapping a line can run past the rect's width, so the width is tested here. The first
  // glyph that does not fit cuts all the text after it, later lines included.
  if (cut_mode && s.horizontalOverflow == HorizontalWrapMode::Overflow) {
    for (int u = 0; u < cut; ++u) {
      const TextCharExtra& e = ex[static_cast<size_t>(u)];
      if (e.markup || e.lowSurrogate || IsWhitespace(e.codePoint) || ch[static_cast<size_t>(u)].charWidth <= 0.0f)
        continue;
      // Width is measured from the line's own start, not from the rect's edge, so alignment does
      // not affect the cut. With a rect 50 wide and glyphs 20 wide, the right edges are 20, 40 and
      // 60, and the third glyph is the cut.
      const float line_left = ch[static_cast<size_t>(lines[static_cast<size_t>(e.line)].startCharIdx)].cursorPos.x;
      const float right = ch[static_cast<size_t>(u)].cursorPos.x + ch[static_cast<size_t>(u)].charWidth;
      if (right - line_left > rect.width + kFit) {
        cut = u;
        break;
      }
    }
  }

  // The character records; before[u]: how many records precede unit u.
  static thread_local std::vector<int> before;
  // One entry more than there are units, so a link whose content ends at the end of the text can
  // still be looked up. The buffer is kept between calls to save allocations, and assign clears
  // the old contents.
  before.assign(static_cast<size_t>(n) + 1, 0);
  int count = 0;
  for (int u = 0; u < n; ++u) {
    // Stored before the skip below, so markup units get an entry too. If the tags in `<b>A</b>B`
    // are markup, A is record 0 and B record 1, and entries 4 to 8 all hold 1.
    before[static_cast<size_t>(u)] = count;
    const TextCharExtra& e = ex[static_cast<size_t>(u)];
    // A surrogate pair yields one record, made at its first unit from the full code point.
    if (e.markup || e.lowSurrogate) continue;
    // The cut may fall on markup, so the overflow index is taken at the first real record at or
    // after it.
    if (u >= cut && info.firstOverflowCharacterIndex < 0) info.firstOverflowCharacterIndex = count;
    TextCharacterInfo c;
    c.character = e.codePoint;
    c.index = u;
    c.lineNumber = e.line;
    c.linkIndex = e.link;
    c.pointSize = e.size;
    c.baseLine = e.baseline;
    c.ascender = e.baseline + kAscent * e.size;
    c.descender = e.baseline - kDescent * e.size;
    SetBox(c, ch[static_cast<size_t>(u)].cursorPos.x, ch[static_cast<size_t>(u)].charWidth);
    // The tint is baked into the record, which is why the layout key has to include the vertex
    // colour.
    c.color = text_detail::Tint(e.color, graphic_color);
    c.isVisible = u < cut && !IsWhitespace(e.codePoint);
    // Relies on OnPopulateMesh emitting four vertices for every record, hidden ones included.
    c.vertexIndex = 4 * count;
    info.characterInfo.push_back(c);
    ++count;
  }
  before[static_cast<size_t>(n)] = count;

  // Before the line counts, because it can move a record to another line and change what is
  // visible.
  if (mode == TextOverflowMode::Ellipsis) PlaceEllipsis(info, rect.width);
  if (mode == TextOverflowMode::Masking) {
    for (TextCharacterInfo& c : info.characterInfo) c.isVisible = c.isVisible && Overlaps(c, rect);
  }

  // Lines: every line of the layout, their records counted from the records' line numbers.
  info.lineInfo.resize(lines.size());
  for (const TextCharacterInfo& c : info.characterInfo) {
    // A record with no matching line is left out of the counts instead of indexing out of range.
    if (c.lineNumber < 0 || static_cast<size_t>(c.lineNumber) >= lines.size()) continue;
    TextLineInfo& l = info.lineInfo[static_cast<size_t>(c.lineNumber)];
    ++l.characterCount;
    if (c.isVisible) ++l.visibleCharacterCount;
  }
  // Records are in text order, so a running sum gives each line's first index. Counts of 5, 0 and
  // 3 give first indices 0, 5, 5 and last indices 4, 4, 7; an empty line's last index is one below
  // its first.
  int first = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    TextLineInfo& li = info.lineInfo[l];
    const float size = g.lineSize(static_cast<int>(l));
    li.firstCharacterIndex = first;
    li.lastCharacterIndex = first + li.characterCount - 1;
    // The layout gives the line's top; the baseline lies one ascent, at the line's size, below it.
    li.baseline = lines[l].topY - kAscent * size;
    li.ascender = li.baseline + kAscent * size;
    li.descender = li.baseline - kDescent * size;
    li.lineHeight = lines[l].heightF;
    li.width = g.lineWidth(static_cast<int>(l));
    first += li.characterCount;
  }

  for (const TextLinkSpan& span : g.links()) {
    TextLinkInfo link;
    link.linkId = span.id;
    link.markupStartIndex = span.markupStart;
    link.markupLength = span.markupEnd - span.markupStart;
    // Converts the content's half-open unit range into a record range; a link with no characters
    // gets length 0.
    link.linkTextFirstCharacterIndex = before[static_cast<size_t>(span.contentStart)];
    link.linkTextLength = before[static_cast<size_t>(span.contentEnd)] - link.linkTextFirstCharacterIndex;
    // Built from the source units, not the records, so the link text is complete even when part of
    // it was cut or replaced by the ellipsis.
    for (int u = span.contentStart; u < span.contentEnd; ++u) {
      const TextCharExtra& e = ex[static_cast<size_t>(u)];
      if (!e.markup && !e.lowSurrogate) text_detail::AppendUtf8(link.linkText, e.codePoint);
    }
    info.linkInfo.push_back(std::move(link));
  }
}

}  // namespace

// ---- TextInfo ----

int TextInfo::visibleCharacterCount() const {
  // Counted afresh on each call, so whitespace, cut and masked-out characters are excluded.
  int n = 0;
  for (const TextCharacterInfo& c : characterInfo) n += c.isVisible ? 1 : 0;
  return n;
}

// Returns a copy; an index out of range gives a default record instead of failing. The line and
// link getters behave the same way.
TextCharacterInfo TextInfo::GetCharacterInfo(int i) const {
  return i >= 0 && i < characterCount() ? characterInfo[static_cast<size_t>(i)] : TextCharacterInfo{};
}
TextLineInfo TextInfo::GetLineInfo(int i) const {
  return i >= 0 && i < lineCount() ? lineInfo[static_cast<size_t>(i)] : TextLineInfo{};
}
TextLinkInfo TextInfo::GetLinkInfo(int i) const {
  return i >= 0 && i < linkCount() ? linkInfo[static_cast<size_t>(i)] : TextLinkInfo{};
}

const TypeInfo* TextInfo::GetTypeInfo() const { return TypeRegistry::Of<TextInfo>(); }

// ---- RichText ----

RichText::RichText() : generator_(std::make_unique<TextGenerator>()), info_(std::make_shared<TextInfo>()) {}
RichText::~RichText() = default;

// Drops the cached layout and marks both mesh and layout dirty, since these properties can affect
// the preferred size as well as the glyphs. Setters return early on an equal value to avoid a
// needless rebuild.
void RichText::Changed() {
  key_valid_ = false;
  SetVerticesDirty();
  SetLayoutDirty();
}

void RichText::set_text(std::string v) {
  if (v == text_) return;
  text_ = std::move(v);
  Changed();
}
void RichText::set_font(Font* f) {
  if (font_.Get() == f) return;
  font_ = Ref<Font>(f);
  // KeyMatches does not compare the font, so without this reset the layout made with the old font
  // would still count as current.
  key_valid_ = false;
  SetAllDirty();
}
void RichText::set_fontSize(float v) {
  if (v == font_size_) return;
  font_size_ = v;
  Changed();
}
void RichText::set_alignment(TextAnchor v) {
  if (v == alignment_) return;
  alignment_ = v;
  Changed();
}
void RichText::set_overflowMode(TextOverflowMode v) {
  if (v == overflow_mode_) return;
  overflow_mode_ = v;
  Changed();
}
void RichText::set_enableWordWrapping(bool v) {
  if (v == word_wrap_) return;
  word_wrap_ = v;
  Changed();
}
void RichText::set_lineSpacing(float v) {
  if (v == line_spacing_) return;
  line_spacing_ = v;
  Changed();
}
void RichText::set_richText(bool v) {
  if (v == rich_text_) return;
  rich_text_ = v;
  Changed();
}

// Runs the layout and converts it at once, because the generator holds only its last layout and is
// shared by every call on this component.
void RichText::LayOut(std::string_view text, TextInfo& info) const {
  const Rect r = GetPixelAdjustedRect();
  const TextGenerationSettings s = SettingsOf(*this, {r.width, r.height});
  generator_->Layout(text, s);
  BuildInfo(*generator_, text, s, overflow_mode_, generator_->rectExtents(), vertexColor(), info);
}

// Says whether info_ still describes the component. The rect and vertex colour are compared by
// value because they can change without passing through a setter here.
bool RichText::KeyMatches() const {
  if (!key_valid_) return false;
  const Rect r = GetPixelAdjustedRect();
  const LayoutKey& k = key_;
  return k.text == text_ && k.font_size == font_size_ && k.line_spacing == line_spacing_ &&
         k.alignment == static_cast<int>(alignment_) && k.overflow == static_cast<int>(overflow_mode_) &&
         k.wrap == word_wrap_ && k.rich == rich_text_ && k.x == r.x && k.y == r.y && k.w == r.width &&
         k.h == r.height && k.color == vertexColor();
}

// Call only right after LayOut has filled info_ from text_; the key vouches for that result.
void RichText::StoreKey() const {
  const Rect r = GetPixelAdjustedRect();
  key_.text = text_;
  key_.font_size = font_size_;
  key_.line_spacing = line_spacing_;
  key_.alignment = static_cast<int>(alignment_);
  key_.overflow = static_cast<int>(overflow_mode_);
  key_.wrap = word_wrap_;
  key_.rich = rich_text_;
  key_.x = r.x;
  key_.y = r.y;
  key_.w = r.width;
  key_.h = r.height;
  key_.color = vertexColor();
  key_valid_ = true;
}

// Lays out lazily, on the first read after a change. The same TextInfo object is refilled in
// place, so a caller that holds on to the pointer sees its contents change; GetTextInfo gives an
// independent one.
const std::shared_ptr<TextInfo>& RichText::textInfo() const {
  if (!KeyMatches()) {
    LayOut(text_, *info_);
    StoreKey();
  }
  return info_;
}

// Lays out another string with this component's settings. It overwrites the generator's layout but
// leaves info_ and its key alone, so the displayed text is unaffected.
std::shared_ptr<TextInfo> RichText::GetTextInfo(std::string_view text) const {
  auto info = std::make_shared<TextInfo>();
  LayOut(text, *info);
  return info;
}

void RichText::ForceMeshUpdate() {
  // Makes the next layout request run again even if every compared value is unchanged.
  key_valid_ = false;
  UpdateGeometry();
}

float RichText::preferredWidth() const {
  // Zero extents: the width wanted does not depend on the current rect.
  return generator_->GetPreferredWidth(text_, SettingsOf(*this, {0.0f, 0.0f}));
}

float RichText::preferredHeight() const {
  const Rect r = GetPixelAdjustedRect();
  // The current width is passed because wrapping at that width decides the number of lines; the
  // height is left at zero.
  return generator_->GetPreferredHeight(text_, SettingsOf(*this, {r.width, 0.0f}));
}

// Emits one quad per record from the cached layout, refreshing it first if stale.
void RichText::OnPopulateMesh(VertexHelper& vh) {
  if (!KeyMatches()) {
    LayOut(text_, *info_);
    StoreKey();
  }
  const bool masking = overflow_mode_ == TextOverflowMode::Masking;
  const Rect r = GetPixelAdjustedRect();  // the generator may have measured something else since
  for (const TextCharacterInfo& c : info_->characterInfo) {
    float x0 = c.bottomLeft.x, x1 = c.topRight.x, y0 = c.descender, y1 = c.ascender;
    float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
    // A hidden character still gets its four vertices, collapsed to a point on the baseline.
    // Skipping it would shift every later quad away from its record's vertexIndex.
    if (!c.isVisible) {
      x1 = x0;
      y0 = y1 = c.baseLine;
    } else if (masking) {
      // Clips the quad to the rect and cuts the texture coordinates in proportion, so the glyph is
      // cropped and not squeezed. A glyph from 90 to 110 in a rect ending at 100 keeps x 90 to 100
      // and u 0 to 0.5.
      const float w = x1 - x0, h = y1 - y0;
      const float cx0 = std::max(x0, r.x), cx1 = std::min(x1, r.x + r.width);
      const float cy0 = std::max(y0, r.y), cy1 = std::min(y1, r.y + r.height);
      // Guards the division; a box without width keeps the full 0 to 1 range.
      if (w > 0.0f) {
        u0 = (cx0 - x0) / w;
        u1 = (cx1 - x0) / w;
      }
      if (h > 0.0f) {
        v0 = (cy0 - y0) / h;
        v1 = (cy1 - y0) / h;
      }
      x0 = cx0;
      x1 = cx1;
      y0 = cy0;
      y1 = cy1;
    }
    // Triangle indices are relative to the vertices already in the helper. The corners go bottom
    // left, top left, top right, bottom right, and the two triangles share the diagonal from first
    // to third.
    const int start = vh.currentVertCount();
    vh.AddVert({x0, y0, 0.0f}, c.color, {u0, v0});
    vh.AddVert({x0, y1, 0.0f}, c.color, {u0, v1});
    vh.AddVert({x1, y1, 0.0f}, c.color, {u1, v1});
    vh.AddVert({x1, y0, 0.0f}, c.color, {u1, v0});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
  }
}

// ---- links under a point ----

int RichTextUtility::FindIntersectingLink(RichText* text, Vector2 position, Camera* camera) {
  // Returns an index into the text's linkInfo, or -1 for no text, no usable local point or no link
  // there.
  if (!text) return -1;
  Vector2 p;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(text->rectTransform(), position, camera, p))
    return -1;
  // Brings the layout up to date first, so the boxes tested match the current text and rect.
  const TextInfo& info = *text->textInfo();
  // Masking clips only the mesh; the records keep their full boxes. Without this test a link could
  // be hit on its cropped-off part outside the rect.
  if (text->overflowMode() == TextOverflowMode::Masking) {
    const Rect r = text->GetPixelAdjustedRect();
    if (p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height) return -1;
  }
  // Records from here on are cut off and cannot be hit. With an ellipsis this bound includes it,
  // but its link index of -1 rules it out.
  const int shown = info.isTruncated() ? info.firstOverflowCharacterIndex : info.characterCount();
  for (int l = 0; l < info.linkCount(); ++l) {
    const TextLinkInfo& link = info.linkInfo[static_cast<size_t>(l)];
    // For a link that lies wholly in the cut text the end is not above its start, so the loop does
    // not run.
    const int end = std::min(link.linkTextFirstCharacterIndex + link.linkTextLength, shown);
    for (int i = link.linkTextFirstCharacterIndex; i < end; ++i) {
      const TextCharacterInfo& c = info.characterInfo[static_cast<size_t>(i)];
      // Skips records without width. Visibility is not tested, so a space inside a link counts as
      // part of it.
      if (c.linkIndex != l || c.topRight.x <= c.bottomLeft.x) continue;
      // Edges are inclusive; on an edge shared by two links the earlier one wins.
      if (p.x >= c.bottomLeft.x && p.x <= c.topRight.x && p.y >= c.descender && p.y <= c.ascender) return l;
    }
  }
  return -1;
}

// ---- registration ----

const TypeInfo& TextCharacterInfo::RegisterType() {
  detail::EnsureEngineTypes();
  // A function-local static, so the type is built on the first call only and later calls return
  // the same reference. The other RegisterType functions below follow this pattern.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<TextCharacterInfo>("TarnEngine.UI.TextCharacterInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("character", &TextCharacterInfo::character)
        .Field("index", &TextCharacterInfo::index)
        .Field("lineNumber", &TextCharacterInfo::lineNumber)
        .Field("linkIndex", &TextCharacterInfo::linkIndex)
        .Field("isVisible", &TextCharacterInfo::isVisible)
        .Field("pointSize", &TextCharacterInfo::pointSize)
        .Field("baseLine", &TextCharacterInfo::baseLine)
        .Field("ascender", &TextCharacterInfo::ascender)
        .Field("descender", &TextCharacterInfo::descender)
        .Field("xAdvance", &TextCharacterInfo::xAdvance)
        .Field("bottomLeft", &TextCharacterInfo::bottomLeft)
        .Field("topLeft", &TextCharacterInfo::topLeft)
        .Field("topRight", &TextCharacterInfo::topRight)
        .Field("bottomRight", &TextCharacterInfo::bottomRight)
        .Field("color", &TextCharacterInfo::color)
        .Field("vertexIndex", &TextCharacterInfo::vertexIndex)
        .Done();
  }();
  return t;
}

const TypeInfo& TextLineInfo::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<TextLineInfo>("TarnEngine.UI.TextLineInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("firstCharacterIndex", &TextLineInfo::firstCharacterIndex)
        .Field("lastCharacterIndex", &TextLineInfo::lastCharacterIndex)
        .Field("characterCount", &TextLineInfo::characterCount)
        .Field("visibleCharacterCount", &TextLineInfo::visibleCharacterCount)
        .Field("baseline", &TextLineInfo::baseline)
        .Field("ascender", &TextLineInfo::ascender)
        .Field("descender", &TextLineInfo::descender)
        .Field("lineHeight", &TextLineInfo::lineHeight)
        .Field("width", &TextLineInfo::width)
        .Done();
  }();
  return t;
}

const TypeInfo& TextLinkInfo::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<TextLinkInfo>("TarnEngine.UI.TextLinkInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("linkId", &TextLinkInfo::linkId)
        .Field("markupStartIndex", &TextLinkInfo::markupStartIndex)
        .Field("markupLength", &TextLinkInfo::markupLength)
        .Field("linkTextFirstCharacterIndex", &TextLinkInfo::linkTextFirstCharacterIndex)
        .Field("linkTextLength", &TextLinkInfo::linkTextLength)
        .Field("linkText", &TextLinkInfo::linkText)
        .Method("GetLinkID", [](const TextLinkInfo& x) { return x.GetLinkID(); })
        .Method("GetLinkText", [](const TextLinkInfo& x) { return x.GetLinkText(); })
        .Done();
  }();
  return t;
}

const TypeInfo& TextInfo::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The element types are registered first because the getters below return them.
    TextCharacterInfo::RegisterType();
    TextLineInfo::RegisterType();
    TextLinkInfo::RegisterType();
    return TypeBuilder<TextInfo>("TarnEngine.UI.TextInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ReadOnly("text", [](const TextInfo& x) { return x.text; })
        .ReadOnly("characterCount", &TextInfo::characterCount)
        .ReadOnly("lineCount", &TextInfo::lineCount)
        .ReadOnly("linkCount", &TextInfo::linkCount)
        .ReadOnly("visibleCharacterCount", &TextInfo::visibleCharacterCount)
        .ReadOnly("firstOverflowCharacterIndex", [](const TextInfo& x) { return x.firstOverflowCharacterIndex; })
        .ReadOnly("isTruncated", &TextInfo::isTruncated)
        .Method("GetCharacterInfo", &TextInfo::GetCharacterInfo, {"index"})
        .Method("GetLineInfo", &TextInfo::GetLineInfo, {"index"})
        .Method("GetLinkInfo", &TextInfo::GetLinkInfo, {"index"})
        .Done();
  }();
  return t;
}

const TypeInfo& RichTextUtility::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<RichTextUtility>("TarnEngine.UI.RichTextUtility")
        .Assembly(TypeRegistry::kEngineAssembly)
        .StaticMethod("FindIntersectingLink", &RichTextUtility::FindIntersectingLink, {"text", "position", "camera"})
        .Done();
  }();
  return t;
}

const TypeInfo& RichText::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // These run while this static is still being initialised, so none of them may call back into
    // RichText::RegisterType; re-entering the initialisation is undefined behaviour.
    Text::RegisterType();
    TextInfo::RegisterType();
    RichTextUtility::RegisterType();
    TypeBuilder<TextOverflowMode>("TarnEngine.UI.TextOverflowMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Overflow", TextOverflowMode::Overflow)
        .Enum("Ellipsis", TextOverflowMode::Ellipsis)
        .Enum("Masking", TextOverflowMode::Masking)
        .Enum("Truncate", TextOverflowMode::Truncate)
        .Done();
    // Property writes go through the setters, which invalidate the layout and mark the graphic
    // dirty. The Serialized entries name the fields directly.
    return TypeBuilder<RichText>("TarnEngine.UI.RichText")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<MaskableGraphic>()
        .Property("text", [](const RichText& x) { return x.text(); }, &RichText::set_text)
        .Property("font", &RichText::font, &RichText::set_font)
        .Property("fontSize", &RichText::fontSize, &RichText::set_fontSize)
        .Property("alignment", &RichText::alignment, &RichText::set_alignment)
        .Property("overflowMode", &RichText::overflowMode, &RichText::set_overflowMode)
        .Property("enableWordWrapping", &RichText::enableWordWrapping, &RichText::set_enableWordWrapping)
        .Property("lineSpacing", &RichText::lineSpacing, &RichText::set_lineSpacing)
        .Property("richText", &RichText::richText, &RichText::set_richText)
        .ReadOnly("textInfo", [](const RichText& x) { return x.textInfo(); })
        .ReadOnly("preferredWidth", &RichText::preferredWidth)
        .ReadOnly("preferredHeight", &RichText::preferredHeight)
        .Method("GetTextInfo", [](const RichText& x, std::string s) { return x.GetTextInfo(s); }, {"text"})
        .Method("ForceMeshUpdate", &RichText::ForceMeshUpdate)
        .Serialized("text", &RichText::text_)
        .Serialized("font", &RichText::font_)
        .Serialized("fontSize", &RichText::font_size_)
        .Serialized("alignment", &RichText::alignment_)
        .Serialized("overflowMode", &RichText::overflow_mode_)
        .Serialized("enableWordWrapping", &RichText::word_wrap_)
        .Serialized("lineSpacing", &RichText::line_spacing_)
        .Serialized("richText", &RichText::rich_text_)
        .Done();
  }();
  return t;
}

}  // namespace engine
