// The text model: character records, lines, wrapping with a quad, best fit,
// truncation, surrogate pairs, preferred sizes and the text mesh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/text_generator.h"

namespace {

using engine::TextGenerationSettings;
using engine::TextGenerator;
using engine::Vector2;

TextGenerationSettings Settings(float w, float h, int size = 10) {
  TextGenerationSettings s;
  s.fontSize = size;
  s.generationExtents = {w, h};
  return s;
}

TEST(TextModelTest, WrappedTwoLinesWithAQuad) {
  TextGenerator g;
  // "abc def" then a quad 20 wide and 20 high, then "g": the quad does not fit
  // after "def", so the line breaks after the space.
  g.Layout("abc def<quad size=20 width=1/>g", Settings(40, 100));
  ASSERT_EQ(g.characterCount(), 31);
  ASSERT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.lines()[0].startCharIdx, 0);
  EXPECT_EQ(g.lines()[0].height, 10);
  EXPECT_EQ(g.lines()[1].startCharIdx, 4);
  EXPECT_EQ(g.lines()[1].height, 20);  // raised by the quad
  EXPECT_FLOAT_EQ(g.lines()[1].topY, 40.0f);
  const auto& c = g.characters();
  const std::vector<float> xs0 = {-20, -15, -10, -5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i].cursorPos, (Vector2{xs0[i], 50})) << i;
    EXPECT_FLOAT_EQ(c[i].charWidth, 5.0f);
  }
  EXPECT_EQ(c[4].cursorPos, (Vector2{-20, 40}));
  EXPECT_EQ(c[7].cursorPos, (Vector2{-5, 40}));  // the quad's '<'
  EXPECT_FLOAT_EQ(c[7].charWidth, 20.0f);
  for (int i = 8; i < 30; ++i) EXPECT_EQ(c[i].charWidth, 0.0f) << i;  // the rest of the tag
  EXPECT_EQ(c[30].cursorPos, (Vector2{15, 40}));
  EXPECT_EQ(g.characterCountVisible(), 31);

  // The mesh: one quad per character; glyph i at vertex 4 i (stream index 6 i).
  engine::VertexHelper vh;
  g.FillVertices(vh, {255, 255, 255, 255});
  EXPECT_EQ(vh.currentVertCount(), 31 * 4);
  std::vector<engine::UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 31u * 6);
  // "g": baseline 40 - 0.8 x 20 = 24; top 24 + 8, bottom 24 - 2; TL, TR, BR, BL.
  EXPECT_EQ(stream[30 * 6 + 0].position, (engine::Vector3{15, 32, 0}));
  EXPECT_EQ(stream[30 * 6 + 1].position, (engine::Vector3{20, 32, 0}));
  EXPECT_EQ(stream[30 * 6 + 2].position, (engine::Vector3{20, 22, 0}));
  EXPECT_EQ(stream[30 * 6 + 4].position, (engine::Vector3{15, 22, 0}));
  // A tag character is a zero-area quad at its cursor on the baseline.
  EXPECT_EQ(stream[10 * 6].position, stream[10 * 6 + 2].position);
}

TEST(TextModelTest, AlignmentAndSizes) {
  TextGenerator g;
  auto s = Settings(40, 100);
  s.textAnchor = engine::TextAnchor::MiddleRight;
  g.Layout("ab \xE3\x80\x80", s);  // "ab " and U+3000 (a full advance)
  ASSERT_EQ(g.characterCount(), 4);
  EXPECT_FLOAT_EQ(g.characters()[3].charWidth, 10.0f);
  // Width 25, right aligned in -20..20; one line of 10 in the middle of 100.
  EXPECT_EQ(g.characters()[0].cursorPos, (Vector2{-5, 5}));
  g.Layout("<size=20>a</size>b", Settings(40, 100));
  EXPECT_FLOAT_EQ(g.characters()[9].charWidth, 10.0f);
  EXPECT_FLOAT_EQ(g.characters()[17].charWidth, 5.0f);
  EXPECT_EQ(g.lines()[0].height, 20);
  // Not a tag: drawn as text.
  g.Layout("<bogus>", Settings(40, 100));
  EXPECT_FLOAT_EQ(g.characters()[0].charWidth, 5.0f);
  auto plain = Settings(40, 100);
  plain.richText = false;
  g.Layout("<b>", plain);
  EXPECT_FLOAT_EQ(g.characters()[1].charWidth, 5.0f);
}

TEST(TextModelTest, BestFitTakesTheLargestSizeThatFits) {
  TextGenerator g;
  auto s = Settings(40, 100);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 10;
  s.resizeTextMaxSize = 40;
  g.Layout("aaaa aaaa", s);
  EXPECT_EQ(g.fontSizeUsedForBestFit(), 20);  // two lines of 40 wide; 21 would break a word
  EXPECT_EQ(g.lineCount(), 2);
  s.generationExtents = {4, 4};  // nothing fits: the minimum
  g.Layout("aaaa aaaa", s);
  EXPECT_EQ(g.fontSizeUsedForBestFit(), 10);
}

TEST(TextModelTest, TruncationCountsVisibleCharacters) {
  TextGenerator g;
  g.Layout("a\nb\nc\nd", Settings(40, 25));
  EXPECT_EQ(g.characterCount(), 7);
  EXPECT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.characterCountVisible(), 4);
  auto over = Settings(40, 25);
  over.verticalOverflow = engine::VerticalWrapMode::Overflow;
  g.Layout("a\nb\nc\nd", over);
  EXPECT_EQ(g.lineCount(), 4);
  EXPECT_EQ(g.characterCountVisible(), 7);
  // Nothing fits: no visible characters.
  g.Layout("a", Settings(40, 5));
  EXPECT_EQ(g.characterCountVisible(), 0);
}

TEST(TextModelTest, CharactersOutsideTheBasicPlaneTakeTwoRecords) {
  TextGenerator g;
  g.Layout("a\xF0\x9F\x98\x80" "b", Settings(100, 100));
  ASSERT_EQ(g.characterCount(), 4);
  EXPECT_FLOAT_EQ(g.characters()[1].charWidth, 10.0f);
  EXPECT_FLOAT_EQ(g.characters()[2].charWidth, 0.0f);
  EXPECT_FLOAT_EQ(g.characters()[3].cursorPos.x, -50.0f + 15.0f);
  g.Layout("\xFF" "a", Settings(100, 100));  // a bad byte reads as one replacement character
  EXPECT_EQ(g.characterCount(), 2);
}

TEST(TextModelTest, PreferredSizes) {
  TextGenerator g;
  EXPECT_FLOAT_EQ(g.GetPreferredWidth("abc def", Settings(0, 0)), 35.0f);
  EXPECT_FLOAT_EQ(g.GetPreferredHeight("abc def", Settings(20, 0)), 20.0f);
  auto spaced = Settings(20, 0);
  spaced.lineSpacing = 1.5f;
  EXPECT_FLOAT_EQ(g.GetPreferredHeight("abc def", spaced), 30.0f);
  EXPECT_FLOAT_EQ(g.GetPreferredHeight("", Settings(20, 0)), 0.0f);
  EXPECT_FALSE(g.Populate("abc", Settings(20, 20)));  // Populate needs a font
}

TEST(TextModelTest, ColorTagsNestAndTintTheGraphicColour) {
  TextGenerator g;
  // Units: "a" 17, "b" 30, "c" 39, "d" 48.
  g.Layout("<color=#FF000080>a<color=blue>b</color>c</color>d</color>e", Settings(400, 100));
  const engine::Color graphic{1.0f, 0.5f, 1.0f, 1.0f};
  engine::VertexHelper vh;
  g.FillVertices(vh, graphic.ToColor32());
  auto color_of = [&](int unit) {
    engine::UIVertex v;
    vh.PopulateUIVertex(v, 4 * unit);
    return v.color;
  };
  const engine::Color32 red = (engine::Color(engine::Color32{255, 0, 0, 128}) * graphic).ToColor32();
  EXPECT_EQ(red, (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(color_of(17), red);
  EXPECT_EQ(color_of(30), (engine::Color32{0, 0, 255, 255}));  // blue x graphic keeps blue
  EXPECT_EQ(color_of(39), red);                                 // the closer restores the outer colour
  EXPECT_EQ(color_of(48), graphic.ToColor32());                 // outside: the graphic's colour exactly
  EXPECT_EQ(color_of(57), graphic.ToColor32());                 // after a stray closer
  EXPECT_FLOAT_EQ(g.characters()[49].charWidth, 0.0f);          // which is still markup
}

TEST(TextModelTest, ColorValues) {
  struct Case {
    std::string value;
    bool valid;
    engine::Color32 color;
  };
  const std::vector<Case> cases = {
      {"#F00", true, {255, 0, 0, 255}},
      {"#F008", true, {255, 0, 0, 136}},
      {"#00ff00", true, {0, 255, 0, 255}},
      {"#0000FF40", true, {0, 0, 255, 64}},
      {"\"#ABCDEF\"", true, {0xAB, 0xCD, 0xEF, 255}},
      {"red", true, {255, 0, 0, 255}},
      {"grey", true, {128, 128, 128, 255}},
      {"orange", true, {255, 165, 0, 255}},
      {"#12345", false, {}},
      {"#GG0000", false, {}},
      {"#", false, {}},
      {"Red", false, {}},
      {"reddish", false, {}},
      {"", false, {}},
  };
  TextGenerator g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string text = "<color=";
    text += c.value;
    text += ">x";
    g.Layout(text, Settings(1000, 100));
    const int x = g.characterCount() - 1;
    if (c.valid) {
      EXPECT_FLOAT_EQ(g.characters()[0].charWidth, 0.0f);
      EXPECT_EQ(g.extras()[x].color, c.color);
    } else {
      EXPECT_FLOAT_EQ(g.characters()[0].charWidth, 5.0f);  // the tag is text
      EXPECT_EQ(g.extras()[x].color, (engine::Color32{255, 255, 255, 255}));
    }
  }
}

class UITextTest : public engine::testing::EngineFixture {};

TEST_F(UITextTest, TextComponentBuildsItsMeshAndPreferredSizes) {
  auto* root = engine::SceneObject::CreateUI("Canvas");
  root->AddComponent<engine::Canvas>();
  auto* o = engine::SceneObject::CreateUI("Label", root);
  o->GetRectTransform()->SetSizeDelta({40, 100});
  auto* text = o->AddComponent<engine::Text>();
  text->set_font(engine::Font::Create("Sans"));
  text->set_fontSize(10);
  text->set_text("abc def<quad size=20 width=1/>g");
  Tick();
  EXPECT_EQ(text->canvasRenderer()->vertexCount(), 31 * 4);
  EXPECT_EQ(text->cachedTextGenerator().lineCount(), 2);
  EXPECT_FLOAT_EQ(text->preferredWidth(), 60.0f);
  EXPECT_FLOAT_EQ(text->preferredHeight(), 30.0f);
  text->set_text("ab");
  Tick();
  EXPECT_EQ(text->canvasRenderer()->vertexCount(), 8);
  // Colour tags tint the component's colour: "a" at unit 11, "b" at 20.
  text->set_text("<color=red>a</color>b");
  text->set_color({1.0f, 1.0f, 1.0f, 0.5f});
  Tick();
  const auto& v = text->canvasRenderer()->vertices();
  ASSERT_EQ(v.size(), 21u * 4);
  EXPECT_EQ(v[4 * 11].color, (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(v[4 * 20 + 3].color, (engine::Color32{255, 255, 255, 128}));
}

}  // namespace
