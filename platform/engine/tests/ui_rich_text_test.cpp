// The rich-text component: character corners, lines, links, horizontal
// space, overflow modes, links under a point, vertex colours, characters
// outside the Basic Multilingual Plane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/text_generator.h"

namespace {

using engine::RichText;
using engine::RichTextUtility;
using engine::TextCharacterInfo;
using engine::TextInfo;
using engine::TextOverflowMode;
using engine::Vector2;
using engine::Vector3;

// Compares a label's text info, link lookups and canvas mesh with positions worked out by hand.
// Make builds the label, a test changes it through setters, and textInfo() then gives the layout
// for the current state, while the mesh is read after Tick or ForceMeshUpdate. The expected
// numbers share one metric: at size 10 a letter advances 5, a line is 10 high and its baseline
// lies 8 below its top. Label rects are centred on the origin, so a 40 by 100 label spans x from
// -20 to 20 and y from 50 down to -50.
class RichTextTest : public engine::testing::EngineFixture {
 public:
  // The first call in a test also makes the canvas, and later calls put their labels under that
  // same one. Tests use the returned pointer without deleting it. Changing the default size of 10
  // would shift nearly every expected coordinate below, since advances and line heights scale with
  // it.
  RichText* Make(Vector2 size, const std::string& text, float font_size = 10.0f) {
    if (!root_) {
      root_ = engine::SceneObject::CreateUI("Canvas");
      root_->AddComponent<engine::Canvas>();
    }
    auto* o = engine::SceneObject::CreateUI("Label", root_);
    o->GetRectTransform()->SetSizeDelta(size);
    auto* t = o->AddComponent<RichText>();
    t->set_font(engine::Font::Create("Sans"));
    t->set_fontSize(font_size);
    t->set_text(text);
    return t;
  }
  // The screen point over a point of the text's rect.
  static Vector2 Screen(RichText* t, Vector2 local) {
    // World x and y are taken as the screen position with no projection, and z is dropped, so this
    // holds only while the canvas's world units are screen units.
    const Vector3 w = t->rectTransform()->TransformPoint({local.x, local.y, 0.0f});
    return {w.x, w.y};
  }

 private:
  // Null until the first Make. GoogleTest builds a new fixture object for each test, so one test's
  // canvas pointer never carries over into another.
  engine::SceneObject* root_ = nullptr;
};

// "ab ", a link "cd", 10 units of space, "e ", then a link "fg" that wraps.
constexpr const char* kTwoLines = "ab <link=go>cd</link><space=10>e <link=two>fg</link>";

// The wrap falls after "e ": "e" ends exactly at the right edge, 20, and the space behind it may
// hang out to 25 without breaking the line. "f" would have to start at 25, so it opens the second
// line at -20.
TEST_F(RichTextTest, CornersOfAWrappedTwoLineTextWithALinkAndASpace) {
  RichText* t = Make({40, 100}, kTwoLines);
  const TextInfo& info = *t->textInfo();
  ASSERT_EQ(info.characterCount(), 9);  // a b ' ' c d e ' ' f g
  ASSERT_EQ(info.lineCount(), 2);
  // A record is a laid-out character, while index is its place in the markup string. "c" is record
  // 3 but index 12, because "ab " and the nine characters of <link=go> come before it.
  struct Case {
    int record;
    uint32_t character;
    int index, line;
    float x0, x1, bottom, top;
    bool visible;
  };
  const std::vector<Case> cases = {
      {0, 'a', 0, 0, -20, -15, 40, 50, true},
      {2, ' ', 2, 0, -10, -5, 40, 50, false},
      {3, 'c', 12, 0, -5, 0, 40, 50, true},   // after the link's opening tag
      {4, 'd', 13, 0, 0, 5, 40, 50, true},
      {5, 'e', 31, 0, 15, 20, 40, 50, true},  // 10 units of space after "d"
      {6, ' ', 32, 0, 20, 25, 40, 50, false},
      {7, 'f', 43, 1, -20, -15, 30, 40, true},
      {8, 'g', 44, 1, -15, -10, 30, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const TextCharacterInfo& r = info.characterInfo[static_cast<size_t>(c.record)];
    EXPECT_EQ(r.character, c.character);
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.lineNumber, c.line);
    EXPECT_EQ(r.isVisible, c.visible);
    EXPECT_EQ(r.bottomLeft, (Vector3{c.x0, c.bottom, 0}));
    EXPECT_EQ(r.topLeft, (Vector3{c.x0, c.top, 0}));
    EXPECT_EQ(r.topRight, (Vector3{c.x1, c.top, 0}));
    EXPECT_EQ(r.bottomRight, (Vector3{c.x1, c.bottom, 0}));
    // xAdvance is the cursor position after the character, in the same coordinates as the corners,
    // not a width. Spaces hold vertices too, so the vertex index is four times the record number
    // with no gaps.
    EXPECT_FLOAT_EQ(r.xAdvance, c.x1);
    EXPECT_EQ(r.vertexIndex, 4 * c.record);
  }
  // Links are numbered in text order, and -1 marks a character outside any link, such as "e"
  // between the two.
  EXPECT_EQ(info.characterInfo[3].linkIndex, 0);
  EXPECT_EQ(info.characterInfo[5].linkIndex, -1);
  EXPECT_EQ(info.characterInfo[8].linkIndex, 1);
  // Nine records less the two spaces.
  EXPECT_EQ(info.visibleCharacterCount(), 7);
  EXPECT_FALSE(info.isTruncated());

  // The mesh: one quad per record, BL, TL, TR, BR; a space is a zero-area quad on its baseline.
  Tick();
  // The mesh is read only after the frame above, which builds it. Record r owns vertices 4r to 4r
  // + 3, so 12 to 15 are "c" and 8 to 11 are the space before it, whose y of 42 is the line top 50
  // less the ascent of 8.
  engine::CanvasRenderer* cr = t->canvasRenderer();
  ASSERT_EQ(cr->vertexCount(), 9 * 4);
  const auto& v = cr->vertices();
  EXPECT_EQ(v[12].position, (Vector3{-5, 40, 0}));
  EXPECT_EQ(v[13].position, (Vector3{-5, 50, 0}));
  EXPECT_EQ(v[14].position, (Vector3{0, 50, 0}));
  EXPECT_EQ(v[15].position, (Vector3{0, 40, 0}));
  EXPECT_EQ(v[8].position, (Vector3{-10, 42, 0}));
  EXPECT_EQ(v[10].position, (Vector3{-10, 42, 0}));
  // The stream repeats corners to form two triangles, six vertices a quad, so "c" starts at 3 * 6
  // = 18. Offsets 0, 2 and 4 are its bottom left, top right and bottom right.
  std::vector<engine::UIVertex> stream;
  cr->GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 9u * 6);
  EXPECT_EQ(stream[3 * 6 + 0].position, v[12].position);  // BL, TL, TR, TR, BR, BL
  EXPECT_EQ(stream[3 * 6 + 2].position, v[14].position);
  EXPECT_EQ(stream[3 * 6 + 4].position, v[15].position);
}

TEST_F(RichTextTest, LinesHaveAscenderDescenderAndHeight) {
  // The tallest character sets the line. "b" at size 20 needs 16 above the baseline and 4 below,
  // so from the top at 50 the baseline is 34 and the bottom 30. The width is 5 for "a" plus 10 for
  // "b"; the newline has a record but adds no width.
  RichText* t = Make({100, 100}, "a<size=20>b</size>\ncd");
  const TextInfo* info = t->textInfo().get();
  ASSERT_EQ(info->lineCount(), 2);
  const engine::TextLineInfo& l0 = info->lineInfo[0];
  EXPECT_EQ(l0.firstCharacterIndex, 0);
  EXPECT_EQ(l0.lastCharacterIndex, 2);  // a, b and '\n'
  EXPECT_FLOAT_EQ(l0.baseline, 34.0f);  // raised to 20 by "b"
  EXPECT_FLOAT_EQ(l0.ascender, 50.0f);
  EXPECT_FLOAT_EQ(l0.descender, 30.0f);
  EXPECT_FLOAT_EQ(l0.lineHeight, 20.0f);
  EXPECT_FLOAT_EQ(l0.width, 15.0f);
  const engine::TextLineInfo& l1 = info->lineInfo[1];
  EXPECT_EQ(l1.firstCharacterIndex, 3);
  EXPECT_EQ(l1.lastCharacterIndex, 4);
  EXPECT_EQ(l1.characterCount, 2);
  EXPECT_FLOAT_EQ(l1.ascender, 30.0f);
  EXPECT_FLOAT_EQ(l1.descender, 20.0f);
  // A character keeps its own size on the line's baseline.
  EXPECT_FLOAT_EQ(info->characterInfo[0].ascender, 34.0f + 8.0f);
  EXPECT_FLOAT_EQ(info->characterInfo[0].descender, 32.0f);
  EXPECT_FLOAT_EQ(info->characterInfo[1].ascender, 50.0f);

  // Spacing multiplies the distance to the next line: 20 * 1.5 = 30, which puts the second line's
  // top at 50 - 30 = 20. The info is fetched again so that the checks read the layout made after
  // the change.
  t->set_lineSpacing(1.5f);
  info = t->textInfo().get();
  EXPECT_FLOAT_EQ(info->lineInfo[0].lineHeight, 30.0f);
  EXPECT_FLOAT_EQ(info->lineInfo[1].ascender, 20.0f);  // 50 - 30
  // Markup only: one line without characters.
  t->set_text("<b></b>");
  info = t->textInfo().get();
  ASSERT_EQ(info->lineCount(), 1);
  EXPECT_EQ(info->characterCount(), 0);
  // With a last index of -1, a loop from 0 up to and including it runs zero times.
  EXPECT_EQ(info->lineInfo[0].lastCharacterIndex, -1);
}

TEST_F(RichTextTest, LinkSpansReportMarkupAndTextIndices) {
  // markup_start and markup_length count characters of the source string, tags included; first and
  // length count records. For "<link=a>x</link>" the span is 8 + 1 + 7 = 16 characters, yet the
  // link text is one record.
  struct Case {
    std::string text;
    int characters;
    struct Link {
      std::string id;
      int markup_start, markup_length, first, length;
      std::string text;
    };
    std::vector<Link> links;
  };
  const std::vector<Case> cases = {
      {"<link=a>x</link>", 1, {{"a", 0, 16, 0, 1, "x"}}},
      {"<link=\"q r\">xy</link>z", 3, {{"q r", 0, 21, 0, 2, "xy"}}},
      // Empty: its text index is the next character's.
      {"ab<link=img://h/p></link>c", 3, {{"img://h/p", 2, 23, 2, 0, ""}}},
      {"a<link=z>bc", 3, {{"z", 1, 10, 1, 2, "bc"}}},  // unclosed: to the end
      // An opener inside an open link ends it before its '<'.
      {"<link=a>x<link=b>y</link>", 2, {{"a", 0, 9, 0, 1, "x"}, {"b", 9, 16, 1, 1, "y"}}},
      {"x</link>y", 2, {}},  // a stray closer is markup alone
      {"<color=red><link=c>k</link></color>", 1, {{"c", 11, 16, 0, 1, "k"}}},
  };
  // One label serves all the rows, so each row also shows that links from the previous text are
  // gone. A width of 400 keeps the texts on one line.
  RichText* t = Make({400, 100}, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->set_text(c.text);
    const TextInfo& info = *t->textInfo();
    EXPECT_EQ(info.characterCount(), c.characters);
    // This must stop the test on a mismatch, because the loop below indexes linkInfo by the
    // expected count.
    ASSERT_EQ(info.linkCount(), static_cast<int>(c.links.size()));
    for (size_t i = 0; i < c.links.size(); ++i) {
      const engine::TextLinkInfo& l = info.linkInfo[i];
      EXPECT_EQ(l.GetLinkID(), c.links[i].id);
      EXPECT_EQ(l.markupStartIndex, c.links[i].markup_start);
      EXPECT_EQ(l.markupLength, c.links[i].markup_length);
      EXPECT_EQ(l.linkTextFirstCharacterIndex, c.links[i].first);
      EXPECT_EQ(l.linkTextLength, c.links[i].length);
      EXPECT_EQ(l.GetLinkText(), c.links[i].text);
    }
  }
  // A tag spans at most 1025 characters.
  auto long_link = [](size_t id_length) {
    // The tag's length is 6 for "<link=", plus the id, plus 1 for ">". An id of 1018 gives exactly
    // 1025 and is still a tag; 1019 gives 1026, so the whole string is laid out as 1026 plain
    // characters.
    std::string s = "<link=";
    s.append(id_length, 'u');
    s += '>';
    return s;
  };
  t->set_text(long_link(1018));
  EXPECT_EQ(t->textInfo()->linkCount(), 1);
  t->set_text(long_link(1019));
  EXPECT_EQ(t->textInfo()->linkCount(), 0);
  EXPECT_EQ(t->textInfo()->characterCount(), 1026);
  // Without rich text, tags are text.
  t->set_richText(false);
  t->set_text("<link=a>x</link>");
  EXPECT_EQ(t->textInfo()->linkCount(), 0);
  EXPECT_EQ(t->textInfo()->characterCount(), 16);
}

TEST_F(RichTextTest, SpaceTagsAdvanceTheCursor) {
  struct Case {
    std::string tag;
    float x_of_b;  // rect from -50
    int characters;
  };
  // "a" ends at -45, and the tag's amount is added there: 2em is twice the font size, so "b"
  // starts at -45 + 20 = -25. The -5 row expects "b" at -45, so that tag is consumed without
  // moving the cursor back. A tag with no usable number stays text: "<space=abc>" is 11
  // characters, 55 units, making 13 records with "a" and "b".
  const std::vector<Case> cases = {
      {"<space=10>", -35, 2},   {"<space=2em>", -25, 2},  {"<space=\"4px\">", -41, 2},
      {"<space=-5>", -45, 2},   {"<space=abc>", -50 + 5 + 55, 13}, {"<space=>", -50 + 5 + 40, 10},
  };
  RichText* t = Make({200, 100}, "");
  // Narrows the label so that its left edge is the -50 the rows count from. The longest row, 13
  // characters or 65 units, still fits without wrapping.
  t->rectTransform()->SetSizeDelta({100, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string text = "a";
    text += c.tag;
    text += "b";
    t->set_text(text);
    const TextInfo& info = *t->textInfo();
    ASSERT_EQ(info.characterCount(), c.characters);
    EXPECT_FLOAT_EQ(info.characterInfo.back().bottomLeft.x, c.x_of_b);
  }
}

TEST_F(RichTextTest, FindIntersectingLinkHitsOnlyLinkCharacters) {
  RichText* t = Make({40, 100}, kTwoLines);
  // Moving the label off centre makes local and screen coordinates differ, so a lookup that
  // skipped the conversion would miss.
  t->GetSceneObject()->GetRectTransform()->SetAnchoredPosition({130, -70});
  struct Case {
    Vector2 local;
    int link;
  };
  // Edges count as hits, as the corner points of "c" and "g" show. The test goes by character
  // boxes and not by the line as a whole: x = 10 lies between "d", which ends at 5, and "e", which
  // starts at 15.
  const std::vector<Case> cases = {
      {{-2.5f, 45}, 0},  {{2.5f, 41}, 0},   {{-5, 40}, 0},     // inside c, d; on c's corner
      {{-12.5f, 45}, -1},                                       // "b"
      {{10, 45}, -1},                                            // the space tag between d and e
      {{-2.5f, 50.5f}, -1},                                      // above the line
      {{-17.5f, 35}, 1}, {{-10, 30}, 1},                         // f; g's corner
      {{-7.5f, 35}, -1},                                         // past g
      {{300, 300}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.local.x << "," << c.local.y);
    EXPECT_EQ(RichTextUtility::FindIntersectingLink(t, Screen(t, c.local), nullptr), c.link);
  }
  // Truncated to one line: the second link is not shown.
  t->set_overflowMode(TextOverflowMode::Truncate);
  // A height of 10 leaves room for one line, from 5 down to -5. The first point lies where "f"
  // would be on the second line, and the other is inside "c". A null text gives -1 and does not
  // crash.
  t->rectTransform()->SetSizeDelta({40, 10});
  EXPECT_EQ(RichTextUtility::FindIntersectingLink(t, Screen(t, {-17.5f, -15}), nullptr), -1);
  EXPECT_EQ(RichTextUtility::FindIntersectingLink(t, Screen(t, {-2.5f, 0}), nullptr), 0);
  EXPECT_EQ(RichTextUtility::FindIntersectingLink(nullptr, {0, 0}, nullptr), -1);
}

TEST_F(RichTextTest, OverflowModesHideAndEllipsize) {
  struct Case {
    const char* name;
    TextOverflowMode mode;
    Vector2 size;
    bool wrap;
    const char* text;
    int visible;
    int first_overflow;
    int ellipsis;  // record holding U+2026, or -1
    float ellipsis_x;
  };
  const char* three = "aaaa bbbb cccc";  // three lines in 40
  // first_overflow is the first record cut, which is the one after the ellipsis when there is one.
  // In the narrow row "bbbb" fills -10 to 10, so an ellipsis after it would stick out; it takes
  // record 8 at x = 5 instead, leaving four "a", three "b" and itself visible. Masking counts both
  // lines that touch the rect, the second only partly inside, and reports no overflow.
  const std::vector<Case> cases = {
      {"overflow", TextOverflowMode::Overflow, {40, 15}, true, three, 12, -1, -1, 0},
      {"truncate", TextOverflowMode::Truncate, {40, 15}, true, three, 4, 5, -1, 0},
      // The trailing space takes the ellipsis.
      {"ellipsis", TextOverflowMode::Ellipsis, {40, 15}, true, three, 5, 5, 4, 0},
      // In 20, the ellipsis replaces the last "b" of the second line.
      {"ellipsis narrow", TextOverflowMode::Ellipsis, {20, 25}, true, three, 8, 9, 8, 5},
      {"masking", TextOverflowMode::Masking, {40, 15}, true, three, 8, -1, -1, 0},
      {"truncate unwrapped", TextOverflowMode::Truncate, {40, 20}, false, "aaaaaaaaaa", 8, 8, -1, 0},
      {"ellipsis unwrapped", TextOverflowMode::Ellipsis, {40, 20}, false, "aaaaaaaaaa", 8, 8, 7, 15},
      {"fits", TextOverflowMode::Ellipsis, {40, 20}, false, "aaaa", 4, -1, -1, 0},
      // Only whitespace is cut: no ellipsis.
      {"whitespace cut", TextOverflowMode::Ellipsis, {40, 10}, true, "aaaa\n ", 4, 5, -1, 0},
      {"nothing fits", TextOverflowMode::Ellipsis, {40, 5}, true, "ab", 0, 0, -1, 0},
  };
  RichText* t = Make({40, 40}, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->rectTransform()->SetSizeDelta(c.size);
    t->set_overflowMode(c.mode);
    t->set_enableWordWrapping(c.wrap);
    t->set_text(c.text);
    const TextInfo& info = *t->textInfo();
    EXPECT_EQ(info.visibleCharacterCount(), c.visible);
    EXPECT_EQ(info.firstOverflowCharacterIndex, c.first_overflow);
    int ellipsis = -1;
    // None of the input texts contains U+2026, so a match was put there by the layout.
    for (int i = 0; i < info.characterCount(); ++i)
      if (info.characterInfo[static_cast<size_t>(i)].character == 0x2026) ellipsis = i;
    ASSERT_EQ(ellipsis, c.ellipsis);
    if (ellipsis >= 0) {
      // The rows that expect an ellipsis have it at record 4, 7 or 8, so there is always a record
      // before it to compare line numbers with.
      const TextCharacterInfo& e = info.characterInfo[static_cast<size_t>(ellipsis)];
      EXPECT_TRUE(e.isVisible);
      EXPECT_FLOAT_EQ(e.bottomLeft.x, c.ellipsis_x);
      EXPECT_FLOAT_EQ(e.topRight.x, c.ellipsis_x + 5.0f);
      EXPECT_EQ(e.lineNumber, info.characterInfo[static_cast<size_t>(ellipsis - 1)].lineNumber);
      for (int i = ellipsis + 1; i < info.characterCount(); ++i)
        EXPECT_FALSE(info.characterInfo[static_cast<size_t>(i)].isVisible) << i;
    }
  }
}

TEST_F(RichTextTest, MaskingCutsQuadsToTheRect) {
  // The rect runs from 7.5 to -7.5, so the first line fits whole, the second is cut and the third,
  // which starts at -12.5, is outside.
  RichText* t = Make({40, 15}, "aaaa bbbb cccc");
  t->set_overflowMode(TextOverflowMode::Masking);
  // Reading the info and measuring before the pass leave the mesh as it would be.
  EXPECT_EQ(t->textInfo()->visibleCharacterCount(), 8);
  // The preferred width is that of the text on one line, 14 characters of 5, whatever the rect's
  // width.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 70.0f);
  Tick();
  const auto& v = t->canvasRenderer()->vertices();
  // Cut quads keep their place in the buffer, so record numbers still map to vertices: "b" starts
  // at 5 * 4 = 20 and "c" at 10 * 4 = 40. The uv is cut in step with the position, which keeps the
  // glyph from being squashed.
  ASSERT_EQ(v.size(), 14u * 4);
  // "b" (record 5) spans -2.5..-12.5; the rect ends at -7.5: cut at half its height.
  EXPECT_EQ(v[20].position, (Vector3{-20, -7.5f, 0}));
  EXPECT_FLOAT_EQ(v[20].uv0.y, 0.5f);
  EXPECT_EQ(v[21].position, (Vector3{-20, -2.5f, 0}));
  EXPECT_FLOAT_EQ(v[21].uv0.y, 1.0f);
  // "c" (record 10) lies below the rect: a zero-area quad.
  EXPECT_EQ(v[40].position, v[42].position);
}

TEST_F(RichTextTest, ColorTagsTintVerticesTimesTheGraphicColour) {
  RichText* t = Make({200, 40}, "<color=#FF000080>a<color=blue>b</color>c</color>d<color=#12345>e");
  // Red and blue have no green, so halving green leaves both tag colours as written. The tint
  // shows on "d", which has no tag and takes the graphic's colour itself.
  const engine::Color graphic{1.0f, 0.5f, 1.0f, 1.0f};
  t->set_color(graphic);
  Tick();
  const auto& v = t->canvasRenderer()->vertices();
  const engine::Color32 g32 = graphic.ToColor32();
  const engine::Color32 red = (engine::Color(engine::Color32{255, 0, 0, 128}) * graphic).ToColor32();
  const engine::Color32 blue = (engine::Color(engine::Color32{0, 0, 255, 255}) * graphic).ToColor32();
  EXPECT_EQ(red, (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(v[0].color, red);
  EXPECT_EQ(v[3].color, red);
  EXPECT_EQ(v[4].color, blue);   // nested
  EXPECT_EQ(v[8].color, red);    // back to the outer tag
  EXPECT_EQ(v[12].color, g32);   // outside every tag
  EXPECT_EQ(v[16].color, g32);   // an invalid colour's tag is text
  EXPECT_EQ(t->textInfo()->characterCount(), 4 + 14 + 1);  // the invalid tag and "e" are text
  EXPECT_EQ(t->textInfo()->characterInfo[1].color, blue);
  // The colour change alone rebuilds the vertices.
  t->set_color(engine::Color::White());
  Tick();
  EXPECT_EQ(t->canvasRenderer()->vertices()[12].color, (engine::Color32{255, 255, 255, 255}));
  EXPECT_EQ(t->canvasRenderer()->vertices()[4].color, (engine::Color32{0, 0, 255, 255}));
}

TEST_F(RichTextTest, CharactersOutsideTheBasicPlaneAreOneRecord) {
  // The literal is split before "b" because a hex escape takes in every hex digit that follows,
  // and "b" is one.
  RichText* t = Make({100, 100}, "a\xF0\x9F\x98\x80" "b<link=x>\xF0\x9F\x98\x80</link>");
  const TextInfo& info = *t->textInfo();
  ASSERT_EQ(info.characterCount(), 4);
  // The emoji is one record but two UTF-16 units, so "b" is record 2 at index 3. It advances 10,
  // twice a letter's width: "a" ends at -45, the emoji at -35, where "b" begins.
  EXPECT_EQ(info.characterInfo[1].character, 0x1F600u);
  EXPECT_EQ(info.characterInfo[1].index, 1);
  EXPECT_FLOAT_EQ(info.characterInfo[1].xAdvance - info.characterInfo[1].bottomLeft.x, 10.0f);
  EXPECT_EQ(info.characterInfo[2].index, 3);  // after the pair
  EXPECT_FLOAT_EQ(info.characterInfo[2].bottomLeft.x, -35.0f);
  ASSERT_EQ(info.linkCount(), 1);
  EXPECT_EQ(info.linkInfo[0].markupStartIndex, 4);
  EXPECT_EQ(info.linkInfo[0].markupLength, 17);  // UTF-16 units, the pair counting two
  EXPECT_EQ(info.linkInfo[0].linkTextFirstCharacterIndex, 3);
  EXPECT_EQ(info.linkInfo[0].linkTextLength, 1);
  EXPECT_EQ(info.linkInfo[0].GetLinkText(), "\xF0\x9F\x98\x80");
}

TEST_F(RichTextTest, TextInfoFollowsChangesAndGetTextInfoLeavesItAlone) {
  RichText* t = Make({40, 100}, "ab");
  std::shared_ptr<TextInfo> own = t->textInfo();
  EXPECT_EQ(own->characterCount(), 2);
  // Lays out a different string with the label's settings and hands back a separate info; the
  // checks after it show that the label's own text and count are unchanged.
  std::shared_ptr<TextInfo> other = t->GetTextInfo("<link=k>xyz</link>");
  EXPECT_EQ(other->characterCount(), 3);
  EXPECT_EQ(other->linkCount(), 1);
  EXPECT_EQ(t->textInfo()->characterCount(), 2);
  EXPECT_EQ(t->textInfo()->text, "ab");
  t->rectTransform()->SetSizeDelta({4, 100});  // one character per line now
  EXPECT_EQ(t->textInfo()->lineCount(), 2);
  t->set_text("abc def");
  // Builds the mesh at once, which is why the vertices can be read here without a Tick.
  t->ForceMeshUpdate();
  EXPECT_EQ(t->canvasRenderer()->vertexCount(), 7 * 4);
  t->rectTransform()->SetSizeDelta({20, 100});
  // Width is measured unwrapped, 7 * 5 = 35, but height follows the current width: in 20 units the
  // text breaks into "abc " and "def", two lines of 10.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 35.0f);
  EXPECT_FLOAT_EQ(t->preferredHeight(), 20.0f);
}

TEST_F(RichTextTest, ScriptsSeeTheComponentAndItsRecords) {
  // The type must be registered before the lookups by name below can find it.
  RichText::RegisterType();
  for (const char* name : {"TarnEngine.UI.RichText", "TarnEngine.UI.TextInfo", "TarnEngine.UI.TextCharacterInfo",
                           "TarnEngine.UI.TextLineInfo", "TarnEngine.UI.TextLinkInfo",
                           "TarnEngine.UI.TextOverflowMode", "TarnEngine.UI.RichTextUtility"}) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    ASSERT_NE(type, nullptr) << name;
  }
  const engine::TypeInfo* rich = engine::TypeRegistry::Find("TarnEngine.UI.RichText");
  for (const char* member : {"text", "overflowMode", "textInfo", "preferredWidth", "enableWordWrapping"})
    EXPECT_NE(rich->FindProperty(member), nullptr) << member;
  for (const char* member : {"ForceMeshUpdate", "GetTextInfo"}) EXPECT_FALSE(rich->FindMethods(member).empty()) << member;

  // Through the registry: set the text, read the text info back.
  RichText* t = Make({100, 100}, "");
  // Setting through reflection must act on the live component, which the direct read of text()
  // confirms. The info comes back boxed in a Value, so it is unwrapped once as a host object and
  // once as an Instance for its own properties.
  const engine::Instance self = engine::Instance::OfObject(t);
  rich->FindProperty("text")->SetValue(self, engine::Value(std::string("a<link=k>b</link>")));
  EXPECT_EQ(t->text(), "a<link=k>b</link>");
  const engine::Value info = rich->FindProperty("textInfo")->GetValue(self);
  auto host = info.AsHost<TextInfo>();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->linkCount(), 1);
  const engine::TypeInfo* info_type = engine::TypeRegistry::Find("TarnEngine.UI.TextInfo");
  EXPECT_EQ(info_type->FindProperty("characterCount")->GetValue(engine::Instance::FromValue(info)), engine::Value(2));
}

}  // namespace
