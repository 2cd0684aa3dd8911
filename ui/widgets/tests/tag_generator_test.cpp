#include "ui/widgets/text/tag_generator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"
#include "ui/widgets/widgets_types.h"

namespace LanternbrookUI {
namespace {

using Tags = TagGenerator::TagList;

class TagGeneratorTest : public engine::testing::EngineFixture {
 protected:
  // Parses without the log entry; the error (if any) comes from the logging form.
  static Tags Parse(const std::string& text) {
    Tags tags;
    // The return value is dropped so that tests of failing texts can look at the partial tree.
    TagGenerator().FetchTagsV2(text, tags);
    return tags;
  }
};

// Every tag's globalCharIndex is the absolute index of its "<".
void CheckGlobalIndexes(const Tags& tags, const std::u16string& text) {
  for (const auto& t : tags) {
    // Guards the indexing below. A failed ASSERT returns from this function, so an index past the
    // end is never used on the text.
    ASSERT_LT(t->globalCharIndex(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text[static_cast<size_t>(t->globalCharIndex())], u'<');
    CheckGlobalIndexes(t->subTags, text);
  }
}

TEST_F(TagGeneratorTest, SelfClosingTagPositions) {
  Tags tags = Parse("x<Image=a.png/>y");
  ASSERT_EQ(tags.size(), 1u);
  const auto& t = *tags[0];
  EXPECT_EQ(t.tagName, "Image");
  EXPECT_EQ(t.tagValue, "a.png");
  EXPECT_EQ(t.localStartCharIndex, 1);
  // "<Image=a.png/>" is 14 units long. A self-closing tag is all opening tag, so length and
  // contentOffset agree and there is no content.
  EXPECT_EQ(t.length, 14);
  EXPECT_EQ(t.contentOffset, 14);
  EXPECT_TRUE(t.isEnd);
  EXPECT_FALSE(t.content().has_value());
  // Parsing alone leaves -1 here; the position is only set once a text is formatted.
  EXPECT_EQ(t.formatedPositionIndex, -1);
  EXPECT_EQ(t.parent(), nullptr);
}

TEST_F(TagGeneratorTest, ParametersWithQuotes) {
  Tags tags = Parse("see <ClientContent=k P0=1 P1=\"a b\"/> now");
  ASSERT_EQ(tags.size(), 1u);
  const auto& t = *tags[0];
  EXPECT_EQ(t.tagValue, "k");
  ASSERT_NE(t.GetValue("P0"), nullptr);
  EXPECT_EQ(*t.GetValue("P0"), "1");
  EXPECT_EQ(*t.TryGet("P1"), "a b");
  EXPECT_EQ(t.GetValue("P2"), nullptr);
  EXPECT_TRUE(t.isEnd);
  // The length covers the source as written, including the quotes that are not part of the value
  // of P1.
  EXPECT_EQ(t.length, 32);
}

TEST_F(TagGeneratorTest, ValueIsUrlUnescapedAndContentKept) {
  Tags tags = Parse("<Link=u%20v>go</Link>");
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0]->tagValue, "u v");
  EXPECT_EQ(tags[0]->content(), "go");
  // Positions count the escaped source: "<Link=u%20v>" is 12 units, "go" 2 and "</Link>" 7,
  // together 21, although the value is only "u v".
  EXPECT_EQ(tags[0]->length, 21);
  EXPECT_EQ(tags[0]->contentOffset, 12);
  EXPECT_FALSE(tags[0]->isEnd);

  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"<L=a+b/>", "a b"},
      {"<L=%E4%BD%A0/>", "\xE4\xBD\xA0"},
      {"<L=100%/>", "100%"},
      {"<L=%zz/>", "%zz"},
      {"<L=%FF/>", "\xEF\xBF\xBD"},  // a lone byte that is no UTF-8
      {"<L=\"q\">x</L>", "\"q\""},     // quotes stay part of a tag value
  };
  // "+" and valid escapes are decoded, an incomplete or invalid escape stays as it is, and decoded
  // bytes that are not UTF-8 become U+FFFD.
  for (const auto& c : cases) {
    Tags t = Parse(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0]->tagValue, c.value) << c.text;
  }
}

TEST_F(TagGeneratorTest, NestedPositions) {
  const std::string text = "0123<A>x<B>y<C/></B></A>";
  Tags tags = Parse(text);
  ASSERT_EQ(tags.size(), 1u);
  const auto& a = tags[0];
  EXPECT_EQ(a->localStartCharIndex, 4);
  EXPECT_EQ(a->contentOffset, 3);
  EXPECT_EQ(a->content(), "x<B>y<C/></B>");
  EXPECT_EQ(a->length, 20);
  ASSERT_EQ(a->subTags.size(), 1u);
  const auto& b = a->subTags[0];
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(b->localStartCharIndex, 1);
  // A starts at 4, its opening tag takes 3 and B stands at 1 in its content: 4 + 3 + 1 = 8. From
  // there C is at 8 + 3 + 1 = 12.
  EXPECT_EQ(b->globalCharIndex(), 8);
  EXPECT_EQ(b->content(), "y<C/>");
  ASSERT_EQ(b->subTags.size(), 1u);
  const auto& c = b->subTags[0];
  EXPECT_EQ(c->localStartCharIndex, 1);
  EXPECT_EQ(c->globalCharIndex(), 12);
  CheckGlobalIndexes(tags, u"0123<A>x<B>y<C/></B></A>");
}

// A tag kept after the caller drops the result list still knows where it sits
// in the parsed text, however many of its ancestors are gone.
TEST_F(TagGeneratorTest, KeptChildKeepsItsAbsoluteIndex) {
  std::shared_ptr<TagGenerator::TagInfo> b, c, d;
  {
    Tags tags = Parse("0123<A>x<B>y<C>z<D/></C></B></A>");
    ASSERT_EQ(tags.size(), 1u);
    b = tags[0]->subTags[0];
    c = b->subTags[0];
    d = c->subTags[0];
  }
  // The list held the root, so A is gone with it and parent() is null. B's own index stays 1 and
  // the absolute one is still 8, so the start of the parent's content must survive the parent.
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->localStartCharIndex, 1);
  EXPECT_EQ(b->globalCharIndex(), 8);
  EXPECT_EQ(c->globalCharIndex(), 12);
  EXPECT_EQ(d->globalCharIndex(), 16);
  b.reset();  // C's parent goes too
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(c->globalCharIndex(), 12);
  EXPECT_EQ(d->globalCharIndex(), 16);

  // Only the grandchild kept: the levels between are freed with the root.
  {
    Tags tags = Parse("ab<A>cd<B>e<C/></B></A>");
    d = tags[0]->subTags[0]->subTags[0];
  }
  // A is at 2 and its content at 5, B at 7 and its content at 10, and one character later C is at
  // 11.
  EXPECT_EQ(d->globalCharIndex(), 11);

  // A child taken out by RemoveChild counts from the start of its own string again.
  Tags tags = Parse("ab<A>cd<B/></A>");
  auto child = tags[0]->subTags[0];
  EXPECT_EQ(child->globalCharIndex(), 7);
  tags[0]->RemoveChild(child);
  // RemoveChild forgets the base, unlike the death of a parent, which keeps it. The index
  // therefore falls back from 5 + 2 = 7 to the local 2.
  EXPECT_EQ(child->globalCharIndex(), 2);
  // Moved under another parent, it counts from that parent's content.
  tags[0]->AddChild(child);
  tags.clear();
  // AddChild took the base from A again, and it holds after A is freed by the clear().
  EXPECT_EQ(child->globalCharIndex(), 7);
}

TEST_F(TagGeneratorTest, PositionsCountUtf16Units) {
  // U+1F600 is two UTF-16 units, U+00E9 and U+4F60 one each.
  const std::string text = "\xF0\x9F\x98\x80\xC3\xA9<A=\xF0\x9F\x98\x80>\xE4\xBD\xA0<B/></A><C/>";
  Tags tags = Parse(text);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0]->localStartCharIndex, 3);
  EXPECT_EQ(tags[0]->contentOffset, 6);
  // The opening tag is 3 + 2 + 1 = 6 units, as the emoji value counts twice; with 5 units of
  // content and 4 for "</A>" that makes 15. C follows at 3 + 15 = 18.
  EXPECT_EQ(tags[0]->length, 15);
  EXPECT_EQ(tags[0]->content(), "\xE4\xBD\xA0<B/>");
  EXPECT_EQ(tags[0]->subTags[0]->localStartCharIndex, 1);
  EXPECT_EQ(tags[0]->subTags[0]->globalCharIndex(), 10);
  EXPECT_EQ(tags[1]->localStartCharIndex, 18);
  CheckGlobalIndexes(tags, u"\U0001F600\u00E9<A=\U0001F600>\u4F60<B/></A><C/>");

  // A byte that is no UTF-8 counts as one unit (it reads as U+FFFD).
  Tags bad = Parse("\xFF\xC3<A>\xFE</A>");
  ASSERT_EQ(bad.size(), 1u);
  // 0xC3 begins a two-byte sequence, but "<" cannot continue it, so it counts alone as a bad byte
  // and does not swallow the tag.
  EXPECT_EQ(bad[0]->localStartCharIndex, 2);
  EXPECT_EQ(bad[0]->length, 8);
  EXPECT_EQ(bad[0]->content(), "\xEF\xBF\xBD");
}

TEST_F(TagGeneratorTest, WordCharactersAreUnicode) {
  Tags tags = Parse("<\xE5\x9B\xBE\xE7\x89\x87 w_1=2/>");
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0]->tagName, "\xE5\x9B\xBE\xE7\x89\x87");
  EXPECT_EQ(*tags[0]->GetValue("w_1"), "2");
}

TEST_F(TagGeneratorTest, TextsWithoutTagsOrWithLoneEndTags) {
  EXPECT_TRUE(Parse("abc").empty());
  EXPECT_TRUE(Parse("").empty());
  TagGenerator g;
  // An end tag with nothing open is passed over without an error, whereas inside an open tag a
  // wrong end tag stops the parse.
  EXPECT_TRUE(g.FetchTagsV2("</A>text").empty());
  ExpectNoLog(engine::LogType::Exception);
  Tags t;
  // A "<" that begins no tag is a failure, not plain text.
  EXPECT_FALSE(TagGenerator().FetchTagsV2("x < y", t));
}

// Each failing text: the logged message and what stays in the list.
// Where the opening tag closes: the first ">" after the parameters, read as
// "/>" when a "/" after the parameters stands just before it.
TEST_F(TagGeneratorTest, OpeningTagClose) {
  struct Case {
    const char* text;
    bool isEnd;
    int32_t contentOffset;
  } cases[] = {
      {"<A/>", true, 4},
      {"<A=x />", true, 7},
      {"<A junk/>", true, 9},
      {"<A k=v/ >x</A>", false, 9},  // the "/" is part of the value
      {"<A k=\"a/\">x</A>", false, 10},
      {"<A k=v />", true, 9},
      {"<A k=v>x</A>", false, 7},
      {"<A k=v junk / >x</A>", false, 15},
  };
  for (const auto& c : cases) {
    Tags tags = Parse(c.text);
    ASSERT_EQ(tags.size(), 1u) << c.text;
    // The "/" counts only directly before the ">". In "<A k=v junk / >" a space comes between
    // them, so the tag stays open and its content starts at 15.
    EXPECT_EQ(tags[0]->isEnd, c.isEnd) << c.text;
    EXPECT_EQ(tags[0]->contentOffset, c.contentOffset) << c.text;
  }
  EXPECT_EQ(*Parse("<A k=v/ >x</A>")[0]->GetValue("k"), "v/");
}

// Many parameters keep their order and their lookups; a repeat is refused
// wherever it comes.
TEST_F(TagGeneratorTest, ManyParameters) {
  std::string text = "<A";
  // Values are twice the number in the name, so p33 must give "66". The closing is left off so
  // that more parameters can be added to the same text further down.
  for (int i = 0; i < 40; ++i) text += " p" + std::to_string(i) + "=" + std::to_string(i * 2);
  Tags tags = Parse(text + "/>");
  ASSERT_EQ(tags.size(), 1u);
  ASSERT_EQ(tags[0]->parameters.size(), 40u);
  int i = 0;
  for (const auto& [name, value] : tags[0]->parameters) {
    EXPECT_EQ(name, "p" + std::to_string(i));
    EXPECT_EQ(value, std::to_string(i * 2));
    ++i;
  }
  EXPECT_EQ(*tags[0]->GetValue("p33"), "66");
  EXPECT_EQ(tags[0]->GetValue("p40"), nullptr);
  tags[0]->SetValue("p33", engine::Value(std::string("x")));
  tags[0]->SetValue("new", engine::Value(std::string("y")));
  EXPECT_EQ(*tags[0]->GetValue("p33"), "x");
  EXPECT_EQ(*tags[0]->GetValue("new"), "y");
  // Setting an existing name replaces its value in place, and only "new" adds an entry: 40 + 1.
  EXPECT_EQ(tags[0]->parameters.size(), 41u);
  for (const char* repeat : {" p3=1", " p30=1"}) {
    ClearLogs();
    // A new generator for each text, because a generator's own list keeps the tags of earlier
    // calls.
    TagGenerator generator;
    EXPECT_TRUE(generator.FetchTagsV2(text + repeat + "/>").empty()) << repeat;
    ExpectLog(engine::LogType::Exception, "An item with the same key has already been added.");
  }
}

TEST_F(TagGeneratorTest, FailuresAreLoggedAndKeepThePartialTree) {
  struct Case {
    std::string text;
    std::string message;
    // How many tags are left at the top level. A tag joins the tree once its name, value and
    // parameters are read: "<A>x" leaves 1, but a repeated or unterminated parameter leaves 0. "<A
    // x y" leaves 1 because only the search for its ">" fails.
    size_t top_level;
  } cases[] = {
      {"a <b", "parse failed", 0},
      {"<A=x\n>", "parse failed", 0},
      {"<A%>", "parse failed", 0},
      {"<A>x", "Can not find tag end!", 1},
      {"<A>x</B>", "Tag Name does not match. start with A,but end with B", 1},
      {"<A>x</a>", "Tag Name does not match. start with A,but end with a", 1},
      {"<A k=v k=w>x</A>", "An item with the same key has already been added.", 0},
      {"<A k=\"v>x</A>", "is not terminated", 0},
      {"<A k=v", "is not terminated", 0},
      {"<A x y", "Formate error:<A x y,searchStartOffset = 2", 1},
      {"<B/><A>", "Can not find tag end!", 2},
  };
  for (const auto& c : cases) {
    ClearLogs();
    TagGenerator generator;
    // The reference is to the list inside the generator, which must therefore live as long as the
    // list is used.
    Tags& tags = generator.FetchTagsV2(c.text);
    EXPECT_EQ(tags.size(), c.top_level) << c.text;
    EXPECT_EQ(CountLogs(engine::LogType::Exception, c.message), 1) << c.text;
    ExpectLog(engine::LogType::Exception, c.message);
    for (const auto& t : tags) {
      // Self-closing tags before the error are complete; the checks below are for those left open.
      if (t->isEnd) continue;
      EXPECT_FALSE(t->content().has_value()) << c.text;
      EXPECT_EQ(t->length, 0) << c.text;
    }
  }
}

TEST_F(TagGeneratorTest, OpenAncestorsStayWithoutEnd) {
  // "</X>" meets the open B and ends the parse. C was complete by then and keeps its length 4,
  // while A and B stay open above it.
  Tags tags = Parse("<A>1<B>2<C/>3</X></B></A><D/>");
  ASSERT_EQ(tags.size(), 1u);  // nothing after the error is read
  const auto& a = tags[0];
  ASSERT_EQ(a->subTags.size(), 1u);
  const auto& b = a->subTags[0];
  EXPECT_EQ(a->length, 0);
  EXPECT_EQ(b->length, 0);
  EXPECT_FALSE(b->content().has_value());
  ASSERT_EQ(b->subTags.size(), 1u);
  EXPECT_EQ(b->subTags[0]->length, 4);  // the complete one is whole
}

TEST_F(TagGeneratorTest, ResultListIsAppendedTo) {
  TagGenerator g;
  g.FetchTagsV2("<A/>");
  Tags& tags = g.FetchTagsV2("<B/><C/>");
  // One tag from the first call and two from the second.
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[2]->tagName, "C");
  Tags mine{std::make_shared<TagGenerator::TagInfo>()};
  // The tag already in the caller's list stays, and the call returns true although the text has no
  // tags.
  EXPECT_TRUE(TagGenerator().FetchTagsV2("x", mine));
  EXPECT_EQ(mine.size(), 1u);
}

TEST_F(TagGeneratorTest, SkippedTextBetweenParametersAndClose) {
  Tags tags = Parse("<A k=v junk here>in</A>");
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(*tags[0]->GetValue("k"), "v");
  EXPECT_EQ(tags[0]->contentOffset, 17);
  EXPECT_EQ(tags[0]->content(), "in");
  Tags values = Parse("<A=x y>z</A>");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0]->tagValue, "x");
  // A tag value ends at the space, and "y" without a "=" is skipped instead of becoming a
  // parameter.
  EXPECT_TRUE(values[0]->parameters.empty());
}

TEST_F(TagGeneratorTest, TagInfoMembers) {
  auto parent = std::make_shared<TagGenerator::TagInfo>();
  auto child = std::make_shared<TagGenerator::TagInfo>();
  parent->AddChild(child);
  EXPECT_EQ(child->parent(), parent);
  parent->RemoveChild(child);
  EXPECT_TRUE(parent->subTags.empty());
  EXPECT_EQ(child->parent(), nullptr);

  // The text, width and height accessors work on the parameters, which hold strings. A missing one
  // reads as "" or 0, set_width(2.5f) stores "2.5", and the number is parsed on reading. So "tall"
  // is accepted by SetValue and only height() throws.
  EXPECT_EQ(child->text(), "");
  EXPECT_EQ(child->width(), 0.0f);
  child->set_text("hi");
  child->SetValue("n", engine::Value(int32_t{5}));
  child->set_width(2.5f);
  child->set_height(20.0f);
  EXPECT_EQ(*child->GetValue("text"), "hi");
  EXPECT_EQ(*child->GetValue("n"), "5");
  EXPECT_EQ(*child->GetValue("width"), "2.5");
  EXPECT_EQ(child->height(), 20.0f);
  child->SetValue("height", engine::Value(std::string("tall")));
  EXPECT_THROW(child->height(), engine::FormatError);
}

TEST_F(TagGeneratorTest, BadInputEndsInLinearTime) {
  // Ten thousand nested tags, closed and unclosed; a megabyte value that never ends.
  std::string open, close;
  for (int i = 0; i < 10000; ++i) open += "<a>", close += "</a>";
  Tags deep = Parse(open + "x" + close);
  ASSERT_EQ(deep.size(), 1u);
  // 10000 * 3 for the opening tags, 1 for the "x" and 10000 * 4 for the closing tags. The
  // outermost content is 7 less, without its own two tags.
  EXPECT_EQ(deep[0]->length, 70001);
  EXPECT_EQ(deep[0]->content()->size(), 69994u);
  Tags unclosed = Parse(open);
  // Every tag after the first is nested in the one before it, so the top level has a single entry.
  EXPECT_EQ(unclosed.size(), 1u);

  const std::string mb(1 << 20, 'v');
  EXPECT_EQ(Parse("<A k=\"" + mb).size(), 0u);
  EXPECT_EQ(Parse("<A=" + mb).size(), 0u);
  std::string siblings;
  for (int i = 0; i < 50000; ++i) siblings += "<b>x</b>";
  EXPECT_EQ(Parse(siblings).size(), 50000u);
}

TEST_F(TagGeneratorTest, TypesAreRegisteredForScripts) {
  // Has to come before the lookups, which find types by their registered names.
  RegisterWidgetTypes();
  const engine::TypeInfo* info = engine::TypeRegistry::Find("LanternbrookUI.TagGenerator.TagInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindProperty("globalCharIndex"), nullptr);
  EXPECT_NE(info->FindProperty("width"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("LanternbrookUI.CustomTextFormatter"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("LanternbrookUI.CustomTextFormatter.TagFormatter"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("LanternbrookUI.TagDataSupport"), nullptr);
}

}  // namespace
}  // namespace LanternbrookUI
