/*
 * Checks the page stack operations on small linked stacks written as text. Build turns a string
 * into nodes and Text turns nodes back into a string, so the tables can compare whole stacks
 * before and after a push, a step back or a removal. Operations that change the stack take the top
 * pointer and may replace it, and their result says which pages to show, hide or take the focus
 * from. Further tests cover index lookups, refusal of chains that loop, and the store of saved
 * stacks.
 */
#include "ui/scenes/page_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using Node = UIScenePageNode;
using NodePtr = std::shared_ptr<Node>;
using Mode = PageTransitiveMode;
using Strings = std::vector<std::string>;

// Stacks as text, top first: "," links through pre (same group), "|" through child
// (the group below); "*" marks a node whose visible is false.
NodePtr Build(const std::string& text) {
  // An empty string skips the loop and gives a null top, which is the empty stack. "B|A*" gives B,
  // whose child is A with visible set to false.
  NodePtr top, last;
  // The separator read after the previous item. It decides which of that item's two links receives
  // the next node, so it is updated only after the link is made.
  char link = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of(",|", i);
    std::string item = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    auto n = std::make_shared<Node>(item);
    if (!item.empty() && item.back() == '*') {
      // The star is a mark of the notation, so it is taken off the id that the node was created
      // with.
      n->pageID.pop_back();
      n->visible = false;
    }
    if (!top) top = n;
    if (last) (link == ',' ? last->pre : last->child) = n;
    last = n;
    if (j == std::string::npos) break;
    link = text[j];
    i = j + 1;
  }
  return top;
}
std::string Text(const NodePtr& top) {
  std::string s;
  // Follows the stack's own step from node to node, so the text shows the order the operations
  // themselves see.
  for (const Node* n = top.get(); n; n = PageStack::Next(*n).get()) {
    s += n->pageID + (n->visible ? "" : "*");
    if (n->pre) s += ",";
    else if (n->child) s += "|";
  }
  return s;
}

class PageStackTest : public engine::testing::EngineFixture {};

TEST_F(PageStackTest, PushRulesTable) {
  struct Case {
    const char* name;
    std::string before;
    Mode mode;
    int32_t pageType;
    int32_t stackIndex;
    // Ids for which the predicate passed to Push answers false. When such a page is covered it is
    // dropped from the stack instead of being kept below.
    std::set<std::string> notPushable;
    std::string after;
    Strings hide;
    // Empty means that no page loses the focus; the flag in the result is checked against this
    // too.
    std::string lostFocus;
    bool withoutFocus;
  };
  // Negative indices count from the top: C at -2 on "B,A" becomes the second page, "B,C,A", and is
  // shown without focus because B stays on top. Positive ones count from the bottom: +1 on "D,B,A"
  // puts C directly above A. Single marks the covered page hidden, as in "A*". Group leaves the
  // flags alone, so in "B,A*,X" only B and X are told to hide and both keep visible as true.
  const std::vector<Case> cases = {
      {"first page, any mode", "", Mode::Additive, 1, -1, {}, "C", {}, "", false},
      {"single over a pushable page", "A", Mode::Single, 0, -1, {}, "C,A*", {"A"}, "", false},
      {"single over a non-pushable only page", "A", Mode::Single, 0, -1, {"A"}, "C", {"A"}, "", false},
      {"additive at -2", "B,A", Mode::Additive, 1, -2, {}, "B,C,A", {}, "", true},
      {"additive at -1", "B", Mode::Additive, 1, -1, {}, "C,B", {}, "B", false},
      {"additive deeper than the stack goes on top", "B", Mode::Additive, 1, -5, {}, "C,B", {}, "B", false},
      {"additive at +1", "D,B,A", Mode::Additive, 1, 1, {}, "D,B,C,A", {}, "", true},
      {"group hides the visible top group", "B,A*,X|Y", Mode::Group, 0, -1, {}, "C|B,A*,X|Y", {"B", "X"}, "", false},
      {"group over a non-pushable top", "B,A", Mode::Group, 0, -1, {"B"}, "C|A", {"B", "A"}, "", false},
      {"additive at -2 on a one-page group", "B|A", Mode::Additive, 1, -2, {}, "B,C|A", {}, "", true},
      {"auto: full screen is group", "B", Mode::Auto, 0, -1, {}, "C|B", {"B"}, "", false},
      {"auto: dialog is additive", "B", Mode::Auto, 1, -1, {}, "C,B", {}, "B", false},
      {"replace takes the top's place", "B,A", Mode::Replace, 0, -1, {}, "C,A", {"B"}, "", false},
      {"replace keeps the group boundary", "B|A", Mode::Replace, 0, -1, {}, "C|A", {"B"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodePtr top = Build(c.before);
    auto r = PageStack::Push(top, "C", c.mode, c.pageType, c.stackIndex,
                             [&](const std::string& id) { return !c.notPushable.contains(id); });
    EXPECT_EQ(Text(top), c.after);
    EXPECT_EQ(r.shouldHidePages, c.hide);
    EXPECT_EQ(r.hasLostFocusPage, !c.lostFocus.empty());
    EXPECT_EQ(r.shouldLostFocusPageID, c.lostFocus);
    EXPECT_EQ(r.showWithoutFocus, c.withoutFocus);
    // The requested index is passed back as given, even when the page went on top because -5 was
    // deeper than the stack.
    EXPECT_EQ(r.showAtStackIndex, c.stackIndex);
    EXPECT_EQ(r.hasFromPage, !c.before.empty());
  }
}

TEST_F(PageStackTest, IndexZeroLeavesTheStackAsItWas) {
  NodePtr top = Build("B,A");
  try {
    // Indices run from -1 downwards at the top and from 1 upwards at the bottom, so zero names no
    // place. The error has to come before any link is changed.
    PageStack::Push(top, "C", Mode::Additive, 1, 0, nullptr);
    FAIL() << "no error";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "StackIndex = 0 is invalid!");
  }
  EXPECT_EQ(Text(top), "B,A");
  EXPECT_THROW(PageStack::FindPageIDByStackIndex(top, 0), engine::Exception);
  // An empty stack is answered before the index is judged, so even zero gives no page here instead
  // of an error.
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(nullptr, 0), std::nullopt);
  try {
    PageStack::FindVisiblePageCeilToStackIndex(top, 0, nullptr);
    FAIL() << "no error";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "stackIndex == 0 is invalid");
  }
}

TEST_F(PageStackTest, UnknownPageTypeUsesSingle) {
  NodePtr top = Build("A");
  // The type is consulted because the mode is Auto; 7 is not known, so an error is logged and
  // Single is used. With no predicate A counts as pushable and stays as "A*".
  PageStack::Push(top, "C", Mode::Auto, 7, -1, nullptr);
  EXPECT_EQ(Text(top), "C,A*");
  ExpectLog(engine::LogType::Error, "Unknow PageType:7");
}

TEST_F(PageStackTest, BackSteps) {
  struct Case {
    std::string before;
    bool popped;
    std::string after;
    Strings shown;
  };
  // The last page is not popped, so "A" stays and the call returns false. Popping C from "C,A*"
  // makes A visible again and lists it. Popping C from "C|B,A*,X|Y" lists B and X, which were
  // visible when their group was covered; A was hidden before that and stays so, and Y belongs to
  // the group below.
  const std::vector<Case> cases = {
      {"", false, "", {}},
      {"A", false, "A", {}},
      {"C,A*", true, "A", {"A"}},
      {"C|B,A*,X|Y", true, "B,A*,X|Y", {"B", "X"}},
      {"C|B", true, "B", {"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    NodePtr top = Build(c.before);
    PageStackBackResult r;
    EXPECT_EQ(PageStack::Back(top, r), c.popped);
    EXPECT_EQ(Text(top), c.after);
    EXPECT_EQ(r.showPages, c.shown);
    if (c.popped) {
      // The id is checked only when something was popped; the three such cases all have C on top.
      EXPECT_EQ(r.fromPageID, "C");
    }
  }
}

TEST_F(PageStackTest, RemoveBelowTop) {
  struct Case {
    std::string before, id;
    bool removed;
    std::string after;
  };
  // A group boundary on either side of the removed page survives: "C|B,A" and "C,B|A" both become
  // "C|A". Only the first match goes, so "C,B,B" keeps one B, and a match at the top itself does
  // not count.
  const std::vector<Case> cases = {
      {"C,B,A", "B", true, "C,A"},  {"C|B,A", "B", true, "C|A"}, {"C,B|A", "B", true, "C|A"},
      {"C|B|A", "B", true, "C|A"},  {"C,B", "B", true, "C"},     {"C,B", "X", false, "C,B"},
      {"C,B,B", "B", true, "C,B"},  {"C", "C", false, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " - " + c.id);
    NodePtr top = Build(c.before);
    EXPECT_EQ(PageStack::RemoveBelowTop(top, c.id), c.removed);
    EXPECT_EQ(Text(top), c.after);
  }
}

TEST_F(PageStackTest, IndexQueries) {
  NodePtr top = Build("D,C|B,A");
  EXPECT_EQ(PageStack::StackIndexOfPageID(top, "D"), -1);
  EXPECT_EQ(PageStack::StackIndexOfPageID(top, "A"), -4);
  // Zero means not found, which is unambiguous because no page has index zero.
  EXPECT_EQ(PageStack::StackIndexOfPageID(top, "X"), 0);
  EXPECT_EQ(PageStack::StackIndexOfPageID(nullptr, "D"), 0);
  // Positive indices start at the bottom, so 1 is A and 4, the depth, is D. Group boundaries do
  // not affect the count.
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(top, 1), "A");
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(top, 4), "D");
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(top, -2), "C");
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(top, 5), std::nullopt);
  EXPECT_EQ(PageStack::FindPageIDByStackIndex(top, -5), std::nullopt);
  EXPECT_EQ(PageStack::Depth(top), 4);
  EXPECT_EQ(PageStack::VisibleTopGroup(top), (Strings{"D", "C"}));

  // Visibility comes from this predicate, not from the nodes' own flags: C counts as hidden
  // although its node says visible.
  std::set<std::string> visible = {"D", "B", "A"};
  auto isVisible = [&](const std::string& id) { return visible.contains(id); };
  struct Ceil {
    int32_t index;
    std::optional<std::string> page;
  };
  // For -3 the first three pages are D, C and B, and the lowest visible one is B; -9 simply covers
  // the whole stack. A positive n leaves out the bottom n pages: 1 skips A and finds B, 2 leaves D
  // and C and finds D, and 4 leaves nothing.
  for (const Ceil& c : std::vector<Ceil>{{-1, "D"}, {-2, "D"}, {-3, "B"}, {-9, "A"},  // lowest visible of the first n
                                         {1, "B"}, {2, "D"}, {3, "D"}, {4, std::nullopt}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PageStack::FindVisiblePageCeilToStackIndex(top, c.index, isVisible), c.page);
  }
  EXPECT_EQ(PageStack::FindVisiblePageCeilToStackIndex(nullptr, -1, isVisible), std::nullopt);
}

// A chain whose links loop (scripts write the links) is refused by every walk
// with one clear error, through pre, through child, or at the top itself.
TEST_F(PageStackTest, WalksRefuseALoopingChain) {
  // Only the start of the message is compared, since the id that follows depends on where the loop
  // is met.
  const char* kLoop = "Page stack is corrupt: its links loop back to page ";
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape);
    NodePtr top = Build("C,B|A");
    NodePtr b = top->pre, a = b->child;
    if (shape == 0) a->pre = top;            // the bottom links back to the top
    // The step prefers pre over child, so the walk runs in a circle although the child link would
    // lead to an end.
    if (shape == 1) b->pre = top;            // B keeps its child and gains a pre back to C
    if (shape == 2) top->pre = top;          // the top links to itself
    // The arguments are chosen so that no walk can finish early: "none" is on no page and -9 is
    // deeper than the three nodes. INT32_MIN has no positive counterpart in 32 bits, so it also
    // tries the index arithmetic.
    const std::vector<std::pair<const char*, std::function<void()>>> walks = {
        {"Depth", [&] { PageStack::Depth(top); }},
        {"StackIndexOfPageID", [&] { PageStack::StackIndexOfPageID(top, "none"); }},
        {"NodeAt -9", [&] { PageStack::NodeAt(top, -9); }},
        {"NodeAt INT_MIN", [&] { PageStack::NodeAt(top, INT32_MIN); }},
        {"FindPageIDByStackIndex", [&] { PageStack::FindPageIDByStackIndex(top, 1); }},
        {"Ceil", [&] { PageStack::FindVisiblePageCeilToStackIndex(top, INT32_MIN, nullptr); }},
        {"Insert", [&] { PageStack::Insert(top, "X", -9); }},
        {"RemoveBelowTop", [&] { PageStack::RemoveBelowTop(top, "none"); }},
        {"CheckChain", [&] { PageStack::CheckChain(top); }},
    };
    for (const auto& [name, walk] : walks) {
      SCOPED_TRACE(name);
      try {
        walk();
        // A non-fatal failure, because FAIL would leave the test at once and skip the unlinking at
        // the end of the loop body.
        ADD_FAILURE() << "not refused";
      } catch (const engine::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(kLoop, 0), 0u) << e.what();
      }
    }
    // These two stay within the top group and follow pre, so a top that links to itself gives them
    // a group without an end.
    if (shape == 2) {
      for (const auto& walk : std::vector<std::function<void()>>{[&] { PageStack::VisibleTopGroup(top); },
                                                                 [&] { PageStack::TopGroupBottomUp(top); }})
        EXPECT_THROW(walk(), engine::Exception);
    }
    // Break the loop so the nodes are freed.
    a->pre = b->pre = top->pre = nullptr;
  }
}

TEST_F(PageStackTest, SavedStacksKeepTheSameNodes) {
  NodePtr chain = Build("B,A");
  UISceneStateCache::ReplaceStateSave("Main", chain);
  UISceneStateCache::ReplaceStateSave("Empty", nullptr);
  // Compares pointers, so it holds only if the store keeps the very node it was given and not a
  // copy.
  EXPECT_EQ(UISceneStateCache::GetStateSave("Main"), chain);
  // A saved empty stack is still an entry. Reading it gives null just like a missing one, so only
  // HasStateSave can tell the two apart.
  EXPECT_TRUE(UISceneStateCache::HasStateSave("Empty"));
  EXPECT_EQ(UISceneStateCache::GetStateSave("Empty"), nullptr);
  EXPECT_EQ(UISceneStateCache::RemoveStateSave("Main"), chain);
  // The first removal handed the chain back and erased the entry, so the second finds nothing and
  // gives null.
  EXPECT_EQ(UISceneStateCache::RemoveStateSave("Main"), nullptr);
  EXPECT_FALSE(UISceneStateCache::HasStateSave("Main"));
  UISceneStateCache::ClearStateSave();
  EXPECT_FALSE(UISceneStateCache::HasStateSave("Empty"));
}

}  // namespace
