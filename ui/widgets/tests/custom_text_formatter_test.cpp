/*
 * Runs CustomTextFormatter::Format on short tagged strings and checks the returned text and the
 * tag tree it hands back. A test registers formatters under a tag name; Format parses the text,
 * runs the formatters of the tags it meets, puts their output where the opening tag stood and
 * keeps the content after it. Tags without a formatter stay in the text as written and are left
 * out of the tree, so their kept children move up a level. Positions in the tree count UTF-16
 * units, while the strings themselves are UTF-8. Parse errors are logged, but errors thrown by a
 * formatter reach the caller.
 */
#include "ui/widgets/text/custom_text_formatter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"

namespace LanternbrookUI {
namespace {

using Tags = TagGenerator::TagList;
using TagPtr = std::shared_ptr<TagGenerator::TagInfo>;

class CustomTextFormatterTest : public engine::testing::EngineFixture {
 protected:
  // Builds a formatter that ignores its tag and gives a fixed string, so the expected text shows
  // exactly where output lands. The string is captured by value because the formatter outlives
  // this call.
  static CustomTextFormatter::TagFormatter Returns(std::string s) {
    return CustomTextFormatter::TagFormatter::Keyed(nullptr, [s](TagPtr) { return s; });
  }
  CustomTextFormatter formatter;
};

TEST_F(CustomTextFormatterTest, TextWithoutKeptTagsIsUnchanged) {
  formatter.AddTagFormatter("ClientContent", Returns("?"));
  Tags out;
  EXPECT_EQ(formatter.Format("plain text", &out), "plain text");
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(formatter.Format("a<b>x</b>c", &out), "a<b>x</b>c");
  EXPECT_TRUE(out.empty());
}

TEST_F(CustomTextFormatterTest, KeptTagIsReplacedByOutputAndContent) {
  formatter.AddTagFormatter("X", Returns("["));
  Tags out;
  // "<X>" gives way to "[", the content "in" stays and "</X>" disappears. The position 3 is the
  // length of "pre", and the formatted content is the output followed by the content.
  EXPECT_EQ(formatter.Format("pre<X>in</X>post", &out), "pre[inpost");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->formatedPositionIndex, 3);
  EXPECT_EQ(out[0]->formatedContent(), "[in");
}

TEST_F(CustomTextFormatterTest, ChildOfDroppedTagIsLifted) {
  formatter.AddTagFormatter("X", Returns("#"));
  Tags out;
  EXPECT_EQ(formatter.Format("0<b>1<X/>2</b>3", &out), "0<b>1#2</b>3");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->tagName, "X");
  // With b dropped, X counts from the start of the whole text: "0" is 0, "<b>" takes 1 to 3, "1"
  // is 4, so the "<" of X is at 5.
  EXPECT_EQ(out[0]->localStartCharIndex, 5);
  EXPECT_EQ(out[0]->parent(), nullptr);
  // Lifted through two dropped levels.
  out.clear();
  EXPECT_EQ(formatter.Format("<i>a<b>b<X/></b></i>", &out), "<i>a<b>b#</b></i>");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->localStartCharIndex, 8);
  // Lifted into a kept parent: counted inside that parent's content, and its
  // absolute index is still its "<" in the text.
  formatter.AddTagFormatter("A", Returns("@"));
  out.clear();
  EXPECT_EQ(formatter.Format("ab<A>1<b>2<X/></b></A>", &out), "ab@1<b>2#</b>");
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0]->subTags.size(), 1u);
  const auto& x = out[0]->subTags[0];
  EXPECT_EQ(x->tagName, "X");
  // A starts at 2 and its opening tag is 3 long, so its content starts at 5. X stands at 5 within
  // "1<b>2<X/></b>", which gives the absolute index 5 + 5 = 10.
  EXPECT_EQ(x->localStartCharIndex, 5);
  EXPECT_EQ(x->globalCharIndex(), 10);
}

TEST_F(CustomTextFormatterTest, NestedKeptTags) {
  formatter.AddTagFormatter("A", Returns("<"));
  formatter.AddTagFormatter("B", Returns("*"));
  Tags out;
  // A's output is itself a "<", which shows that output is not read again as markup.
  EXPECT_EQ(formatter.Format("12<A>x<B>y</B>z</A>!", &out), "12<x*yz!");
  ASSERT_EQ(out.size(), 1u);
  const auto& a = out[0];
  EXPECT_EQ(a->formatedPositionIndex, 2);
  EXPECT_EQ(a->formatedContent(), "<x*yz");
  const auto& b = a->subTags[0];
  // The 1 counts only the "x" before B. A's own output is not counted, although formatedContent()
  // begins with it.
  EXPECT_EQ(b->formatedPositionIndex, 1);  // inside A's formatted content
  EXPECT_EQ(b->formatedContent(), "*y");
}

TEST_F(CustomTextFormatterTest, FormattersRunInRegistrationOrder) {
  int calls = 0;
  auto counting = CustomTextFormatter::TagFormatter::Keyed(&calls, [&calls](TagPtr) {
    ++calls;
    return std::string("c");
  });
  formatter.AddTagFormatter("T", Returns("a"));
  formatter.AddTagFormatter("T", Returns("b"));
  formatter.AddTagFormatter("T", counting);
  // The same formatter under the same key is added twice on purpose: both entries run, hence "cc"
  // for one tag and 2 tags times 2 runs = 4 calls.
  formatter.AddTagFormatter("T", counting);
  EXPECT_EQ(formatter.Format("<T/>|<T>x</T>"), "abcc|abccx");
  EXPECT_EQ(calls, 4);
}

TEST_F(CustomTextFormatterTest, PositionsInUtf16UnitsAndParameters) {
  // Joins the tag value and the parameters P0, P1 and so on. GetValue returns null for a name that
  // is not there, and that ends the loop; the tag must have a value, since it is dereferenced
  // unchecked.
  formatter.AddTagFormatter("ClientContent", CustomTextFormatter::TagFormatter::Keyed(nullptr, [](TagPtr tag) {
    std::string s = *tag->tagValue;
    for (int i = 0;; ++i) {
      const std::string* p = tag->GetValue("P" + std::to_string(i));
      if (!p) break;
      s += "," + *p;
    }
    return s;
  }));
  Tags out;
  EXPECT_EQ(formatter.Format("\xF0\x9F\x98\x80<ClientContent=k P0=1 P1=\"a b\"/>\xC3\xA9", &out),
            "\xF0\x9F\x98\x80k,1,a b\xC3\xA9");
  ASSERT_EQ(out.size(), 1u);
  // The emoji before the tag is four bytes of UTF-8 but a surrogate pair in UTF-16, so the
  // position is 2.
  EXPECT_EQ(out[0]->formatedPositionIndex, 2);
}

// A byte that is no UTF-8 reads as U+FFFD wherever it stands: at the top
// level, inside kept tags and inside dropped ones; positions count it as one
// unit either way.
TEST_F(CustomTextFormatterTest, MalformedUtf8ReadsAsReplacementEverywhere) {
  formatter.AddTagFormatter("X", Returns("#"));
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"\xFF<X/>\xFE", r + "#" + r},
      {"\xFF<X>\xFE</X>\xC3", r + "#" + r + r},
      {"a\xFF<X>b\xFE<X>\xE4\xBD</X></X>c", "a" + r + "#b" + r + "#" + r + r + "c"},  // one per byte
      {"\xFF<b>\xFE<X/></b>", r + "<b>" + r + "#</b>"},
      {"\xFF<b>\xFE</b>", r + "<b>" + r + "</b>"},  // no tag kept
      {"plain \xFF", "plain " + r},                 // no tag at all
      {"\xED\xA0\x80<X/>", r + r + r + "#"},        // an encoded surrogate is three bad bytes
  };
  for (const auto& c : cases) EXPECT_EQ(formatter.Format(c.text), c.expected) << c.text;
  Tags out;
  formatter.Format("\xFF\xFE<X>\xFF<X/></X>", &out);
  ASSERT_EQ(out.size(), 1u);
  // Two bad bytes give two units. Counted in bytes of the replaced text it would be 6, as U+FFFD
  // takes three bytes in UTF-8.
  EXPECT_EQ(out[0]->formatedPositionIndex, 2);
  EXPECT_EQ(out[0]->subTags[0]->formatedPositionIndex, 1);  // inside X's formatted content
  // content() is the source between the tags, so the inner tag is still unformatted, but the bad
  // byte is already replaced.
  EXPECT_EQ(out[0]->content(), r + "<X/>");
}

TEST_F(CustomTextFormatterTest, PartialTreeAfterParseError) {
  formatter.AddTagFormatter("A", Returns("@"));
  // The unclosed A is still in the tree and its formatter runs, but it has no length to cut out.
  // The output goes in at the tag's position and "<A>y" follows as plain text.
  EXPECT_EQ(formatter.Format("x<A>y"), "x@<A>y");
  ExpectLog(engine::LogType::Exception, "Can not find tag end!");
}

TEST_F(CustomTextFormatterTest, FormatterErrorsReachTheCaller) {
  formatter.AddTagFormatter("Image", CustomTextFormatter::TagFormatter::Keyed(nullptr, [](TagPtr tag) {
    return CustomTextFormatter::QuadGenerater(*tag);
  }));
  Tags out;
  EXPECT_THROW(formatter.Format("<Image=a width=wide height=2/>", &out), engine::FormatError);
  // The list was filled before the formatter threw, so the caller still gets the parsed tag.
  EXPECT_EQ(out.size(), 1u);
  // The throw leaves the formatter usable: 50 / 20 gives the width 2.5.
  EXPECT_EQ(formatter.Format("<Image=a width=50 height=20/>!"), "<quad size=20 width=2.5/>!");
}

// The quad's size is the height and its width is the ratio width / height, printed with up to
// seven significant digits (1 / 3 becomes 0.3333333). A missing or zero height gives no quad at
// all, and a missing or negative width falls back to the ratio 1. Null in the table means the
// parameter is not set.
TEST_F(CustomTextFormatterTest, QuadGenerater) {
  struct Case {
    const char* width;
    const char* height;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, ""},
      {"50", nullptr, ""},
      {"50", "0", ""},
      {"50", "20", "<quad size=20 width=2.5/>"},
      {nullptr, "20", "<quad size=20 width=1/>"},
      {"-5", "20", "<quad size=20 width=1/>"},
      {"1", "3", "<quad size=3 width=0.3333333/>"},
      {"1", "0.1", "<quad size=0.1 width=10/>"},
  };
  for (const auto& c : cases) {
    TagGenerator::TagInfo tag;
    if (c.width) tag.parameters.Set("width", c.width);
    if (c.height) tag.parameters.Set("height", c.height);
    EXPECT_EQ(CustomTextFormatter::QuadGenerater(tag), c.expected) << (c.width ? c.width : "-") << "/"
                                                                   << (c.height ? c.height : "-");
  }
}

TEST_F(CustomTextFormatterTest, DeeplyNestedKeptTags) {
  formatter.AddTagFormatter("a", Returns(""));
  std::string open, close;
  for (int i = 0; i < 2000; ++i) open += "<a>", close += "</a>";
  EXPECT_EQ(formatter.Format(open + "x" + close), "x");
}

// Thirty thousand kept levels, each adding output: every tag's formatted
// content is a piece of its parent's (one shared output, not a copy per level).
TEST_F(CustomTextFormatterTest, DeepNestingSharesOneOutput) {
  formatter.AddTagFormatter("a", Returns("["));
  const size_t depth = 30000;
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<a>";
  text += "x";
  for (size_t i = 0; i < depth; ++i) text += "</a>";
  Tags out;
  const std::string result = formatter.Format(text, &out);
  EXPECT_EQ(result, std::string(depth, '[') + "x");
  ASSERT_EQ(out.size(), 1u);
  TagPtr tag = out[0];
  for (size_t level = 0; level < depth; ++level) {
    const std::string_view fc = tag->formatedContent();
    // The tag at a given level holds its own "[" and those of the levels below it, plus the "x":
    // 30001 units at level 0 and 2 at the innermost level.
    ASSERT_EQ(fc.size(), depth - level + 1) << level;
    ASSERT_EQ(tag->formatedPositionIndex, 0) << level;
    // Comparing the full text at every level would touch about 450 million characters, so only the
    // first, middle and last levels are compared and the others by size alone.
    if (level == 0 || level == depth / 2 || level == depth - 1) {
      EXPECT_EQ(fc, std::string(depth - level, '[') + "x") << level;
    }
    if (level + 1 == depth) break;
    ASSERT_EQ(tag->subTags.size(), 1u) << level;
    const TagPtr child = tag->subTags[0];
    const std::string_view inner = child->formatedContent();
    // The child's view must lie within the memory of its parent's view; equal text in a separate
    // buffer would fail here.
    ASSERT_TRUE(inner.data() >= fc.data() && inner.data() + inner.size() <= fc.data() + fc.size()) << level;
    tag = child;
  }
  // Set from a script, it is a text of its own.
  tag->set_formatedContent("set");
  EXPECT_EQ(tag->formatedContent(), "set");
}

// A formatter may change the tree being walked: empty its parent's list of
// children, replace its parent's content, re-add tags. The walk goes on over
// what is left and the text read so far stays valid.
TEST_F(CustomTextFormatterTest, FormattersMayChangeTheTreeBeingWalked) {
  formatter.AddTagFormatter("A", Returns("<"));
  formatter.AddTagFormatter("B", CustomTextFormatter::TagFormatter::Keyed(nullptr, [](TagPtr tag) {
    if (auto parent = tag->parent()) {
      // This drops the list's reference to the very tag being formatted; the TagPtr parameter
      // still holds it while the formatter runs.
      parent->subTags.clear();
      parent->set_content(std::string("replaced"));
    }
    return std::string("*");
  }));
  Tags out;
  // The first B clears A's children, so the second B is never visited and its source stays as
  // literal text. The walk also goes on with A's original content, which is why "replaced" does
  // not show up.
  EXPECT_EQ(formatter.Format("0<A>x<B>y</B>z<B>w</B>v</A>1", &out), "0<x*yz<B>w</B>v1");
  formatter.AddTagFormatter("C", CustomTextFormatter::TagFormatter::Keyed(nullptr, [](TagPtr tag) {
    if (auto parent = tag->parent()) {
      auto extra = std::make_shared<TagGenerator::TagInfo>();
      extra->tagName = "D";
      extra->localStartCharIndex = 1000;  // past the end: clamped
      parent->AddChild(extra);
    }
    return std::string("+");
  }));
  // D is added while A's children are being walked. It has no formatter and an offset far beyond
  // the content, and the text comes out as if it were not there.
  EXPECT_EQ(formatter.Format("<A>a<C/>b</A>"), "<a+b");
}

}  // namespace
}  // namespace LanternbrookUI
