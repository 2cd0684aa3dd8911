/*
 * Edits and queries page stacks held as linked nodes, and keeps saved stacks by scene name. Push
 * and Back change the caller's top pointer and report which pages to show, hide or unfocus;
 * displaying them is left to the caller. Index lookups, depth and searches go through Walk, which
 * detects looping links, and functions with their own loops call CheckChain first. Nodes are
 * shared, so a change to a node's links or visible flag is seen by everyone who holds it.
 */
#include "ui/scenes/page_stack.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

using Node = UIScenePageNode;
using NodePtr = std::shared_ptr<Node>;

namespace {

const Node* Down(const Node* n) { return PageStack::Next(*n).get(); }
const Node* Pre(const Node* n) { return n->pre.get(); }

// Calls `f` on each node from `top` along `next` until it returns true or the
// chain ends. Chains come from scripts and saved stacks, so a chain that loops
// is refused: a second cursor follows at half the speed and meets the first
// only inside a loop (checked when it has gone exactly half as far).
template <class F>
void Walk(const Node* top, const Node* (*next)(const Node*), F&& f) {
  // For A, B, C with C linking back to B, the fast cursor visits A, B, C, B before both cursors
  // stand on C. The callback can thus see a node twice before the throw, so it should gather
  // results and leave the stack unchanged until the walk has ended.
  const Node* slow = top;
  size_t steps = 0;
  for (const Node* n = top; n;) {
    if (f(n)) return;
    n = next(n);
    if (++steps % 2 != 0) continue;
    slow = next(slow);
    if (n && n == slow) {
      // Name the first node that repeats: from the top and from the meeting point in step,
      // the two cursors meet where the loop begins.
      const Node* start = top;
      // In that example one cursor restarts at A while the other goes on from C; both step to B,
      // the page named in the error.
      while (start != slow) {
        start = next(start);
        slow = next(slow);
      }
      PageStack::ThrowLoop(*start);
    }
  }
}

}  // namespace

void PageStack::ThrowLoop(const Node& at) {
  throw engine::Exception("Page stack is corrupt: its links loop back to page " + at.pageID);
}

void PageStack::CheckChain(const NodePtr& top) {
  Walk(top.get(), Down, [](const Node*) { return false; });
}

// Looks for the entry that will lie directly above the new node, one index up. With A at the
// bottom, then B and C, index -2 finds C and puts the page between B and C, while +1 finds B and
// puts it between A and B, directly above the first entry. An index beyond the stack in either
// direction, such as -9 or +3 here, finds nothing, and the page becomes the new top.
NodePtr PageStack::Insert(const NodePtr& top, const std::string& pageID, int32_t stackIndex) {
  if (stackIndex == 0) throw engine::Exception("StackIndex = 0 is invalid!");
  auto node = std::make_shared<Node>(pageID);
  // The index comes from scripts: clamped before the step up, so INT_MAX names no entry
  // (as every index past the depth does) instead of overflowing.
  const int32_t above = stackIndex < INT32_MAX ? stackIndex + 1 : INT32_MAX;
  NodePtr found = stackIndex == -1 ? nullptr : NodeAt(top, above);
  if (!found) {
    node->pre = top;
    return node;
  }
  // Beneath the found node: the new node takes over its downward link.
  if (found->pre)
    node->pre = std::move(found->pre);
  else
    node->child = std::move(found->child);
  found->child = nullptr;
  // The new node joins the group of the node above it. If that node was the bottom of its group,
  // the new one becomes the bottom and carries the child link to the group below.
  found->pre = node;
  return top;
}

NodePtr PageStack::NodeAt(const NodePtr& top, int32_t stackIndex) {
  if (stackIndex == 0 || !top) return nullptr;
  int64_t steps;
  if (stackIndex < 0) {
    // Index -1 needs 0 steps and -3 needs 2. The widening comes before the negation because
    // INT32_MIN has no positive int32_t counterpart.
    steps = -static_cast<int64_t>(stackIndex) - 1;
  } else {
    int32_t depth = Depth(top);
    if (stackIndex > depth) return nullptr;
    // With a depth of 4, index +1 is 3 steps below the top and +4 is the top itself.
    steps = depth - stackIndex;
  }
  // Points at the owning link rather than the node, so the result shares ownership without a
  // reference count change at each step.
  const NodePtr* at = &top;
  int64_t i = 0;
  Walk(top.get(), Down, [&](const Node* n) {
    if (i == steps) return true;
    ++i;
    at = &Next(*n);
    return false;
  });
  // One step past the bottom also satisfies the equality: index -4 on three entries ends with both
  // values at 3, but the link reached is the bottom node's empty one, so the result is still null.
  return i == steps ? *at : nullptr;
}

int32_t PageStack::Depth(const NodePtr& top) {
  int32_t d = 0;
  Walk(top.get(), Down, [&d](const Node*) {
    ++d;
    return false;
  });
  return d;
}

PageTransitiveMode PageStack::ResolveMode(PageTransitiveMode mode, int32_t pageType) {
  if (mode != PageTransitiveMode::Auto) return mode;
  if (pageType == 0) return PageTransitiveMode::Group;
  if (pageType == 1) return PageTransitiveMode::Additive;
  engine::Debug::LogError("Unknow PageType:" + std::to_string(pageType));
  return PageTransitiveMode::Single;
}

PageStackUpdateResult PageStack::Push(NodePtr& top, const std::string& toPageID, PageTransitiveMode mode,
                                      int32_t pageType, int32_t stackIndex, const Pushable& pushable) {
  mode = ResolveMode(mode, pageType);
  PageStackUpdateResult r;
  r.showAtStackIndex = stackIndex;
  if (top) {
    r.fromPageID = top->pageID;
    r.hasFromPage = true;
  }
  // On an empty stack the mode and index have no influence on the links, and even index 0 is
  // accepted.
  if (!top) {
    top = std::make_shared<Node>(toPageID);
    r.newPageOnTop = true;
    return r;
  }
  // Single and Group use this to decide whether the old top stays in the stack for a later Back or
  // is dropped. An empty predicate counts as pushable.
  const bool topPushable = !pushable || pushable(top->pageID);
  r.newPageOnTop = true;  // every mode but an Additive insertion below the top
  switch (mode) {
    case PageTransitiveMode::Single:
      r.shouldHidePages.push_back(top->pageID);
      // A pushable page stays beneath the new one with its flag cleared, and Back sets the flag
      // again. Otherwise the entry is dropped, which may leave the stack empty before Insert.
      if (topPushable)
        top->visible = false;
      else
        top = NodePtr(Next(*top));
      top = Insert(top, toPageID, -1);
      break;
    case PageTransitiveMode::Additive: {
      // Insert returns the same top when the page went in below it, which is how the focus cases
      // are told apart. It throws on index 0 before it changes any link.
      NodePtr newTop = Insert(top, toPageID, stackIndex);
      if (newTop != top) {
        r.shouldLostFocusPageID = Next(*newTop) ? Next(*newTop)->pageID : std::string();
        r.hasLostFocusPage = static_cast<bool>(Next(*newTop));
      } else {
        r.showWithoutFocus = true;
      }
      r.newPageOnTop = newTop != top;
      top = std::move(newTop);
      break;
    }
    case PageTransitiveMode::Group: {
      // Reports the visible pages of the old top group but leaves their flags set, so Back can
      // list the same pages again when it returns to that group.
      Walk(top.get(), Pre, [&r](const Node* n) {
        if (n->visible) r.shouldHidePages.push_back(n->pageID);
        return false;
      });
      if (!topPushable) top = NodePtr(Next(*top));
      auto node = std::make_shared<Node>(toPageID);
      node->child = top;
      top = std::move(node);
      break;
    }
    default: {
      // Replace: the new page takes the place of the top entry in its group.
      r.shouldHidePages.push_back(top->pageID);
      auto node = std::make_shared<Node>(toPageID);
      // Both downward links are copied, so the entries below keep their grouping; the replaced
      // node is left unmodified for others that may hold it.
      node->pre = top->pre;
      node->child = top->child;
      top = std::move(node);
      break;
    }
  }
  return r;
}

bool PageStack::Back(NodePtr& top, PageStackBackResult& out) {
  if (!top || !Next(*top)) return false;
  out.fromPageID = top->pageID;
  // Within a group the page below may have been hidden by a Single push, so it is made visible.
  // Going down to another group leaves the flags as they were when it was covered.
  if (top->pre) {
    top = NodePtr(top->pre);
    top->visible = true;
  } else {
    top = NodePtr(top->child);
  }
  out.toPageID = top->pageID;
  out.showPages = VisibleTopGroup(top);
  return true;
}

// The top entry is not compared, even if it holds the same ID. The chain is checked first because
// the loop below follows links without Walk's detection.
bool PageStack::RemoveBelowTop(const NodePtr& top, const std::string& pageID) {
  CheckChain(top);
  for (Node* u = top.get(); u && Next(*u);) {
    // This copy keeps the node alive while the link that owned it is rewritten.
    NodePtr n = Next(*u);
    if (n->pageID != pageID) {
      u = n.get();
      continue;
    }
    if (u->pre == n) {
      if (n->pre) {
        u->pre = n->pre;
      } else {
        // The removed node was the bottom of its group, so the node above becomes the bottom and
        // takes over the link to the group below.
        u->pre = nullptr;
        if (n->child) u->child = n->child;
      }
    } else {
      // The removed node headed a lower group: its next member becomes the head, or, if it was
      // alone, the group disappears and the link goes to the one after it.
      u->child = n->pre ? n->pre : n->child;
    }
    return true;
  }
  return false;
}

std::vector<std::string> PageStack::VisibleTopGroup(const NodePtr& top) {
  std::vector<std::string> ids;
  Walk(top.get(), Pre, [&ids](const Node* n) {
    if (n->visible) ids.push_back(n->pageID);
    return false;
  });
  return ids;
}

std::vector<NodePtr> PageStack::TopGroupBottomUp(const NodePtr& top) {
  // Covers the groups below as well, so a loop anywhere in the stack throws here even though just
  // the top group is returned.
  CheckChain(top);
  std::vector<NodePtr> nodes;
  for (NodePtr n = top; n; n = n->pre) nodes.push_back(n);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

int32_t PageStack::StackIndexOfPageID(const NodePtr& top, const std::string& pageID) {
  int32_t i = -1;
  bool found = false;
  Walk(top.get(), Down, [&](const Node* n) {
    if (n->pageID == pageID) return found = true;
    --i;
    return false;
  });
  return found ? i : 0;
}

std::optional<std::string> PageStack::FindPageIDByStackIndex(const NodePtr& top, int32_t stackIndex) {
  // The empty stack is handled before the index, so index 0 throws here just when there are
  // entries; FindVisiblePageCeilToStackIndex tests them in the opposite order.
  if (!top) return std::nullopt;
  if (stackIndex == 0) throw engine::Exception("StackIndex = 0 is invalid!");
  NodePtr n = NodeAt(top, stackIndex);
  if (!n) return std::nullopt;
  return n->pageID;
}

std::optional<std::string> PageStack::FindVisiblePageCeilToStackIndex(const NodePtr& top, int32_t stackIndex,
                                                                      const IsVisible& isVisible) {
  if (stackIndex == 0) throw engine::Exception("stackIndex == 0 is invalid");
  if (!top) return std::nullopt;
  // +n: the entries above the n-th from the bottom are the first depth - n from the top.
  int64_t count = stackIndex < 0 ? -static_cast<int64_t>(stackIndex)
                                 : static_cast<int64_t>(Depth(top)) - stackIndex;
  std::optional<std::string> found;
  int64_t i = 0;
  Walk(top.get(), Down, [&](const Node* n) {
    if (i++ >= count) return true;
    // Later matches overwrite earlier ones, so the lowest visible page wins. With a depth of 5,
    // index +2 examines the top three entries and -2 the top two; +5 or more examines none.
    if (isVisible && isVisible(n->pageID)) found = n->pageID;
    return false;
  });
  return found;
}

namespace {
std::unordered_map<std::string, NodePtr>& StateCache() {
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, NodePtr>();
    engine::RegisterReset([m] { m->clear(); });
    return m;
  }();
  return *map;
}
}  // namespace

void UISceneStateCache::ReplaceStateSave(const std::string& sceneName, NodePtr state) {
  StateCache().insert_or_assign(sceneName, std::move(state));
}
bool UISceneStateCache::HasStateSave(const std::string& sceneName) { return StateCache().contains(sceneName); }
// The saved chain stays in the cache and the caller receives the same nodes, not a copy. Null can
// also mean that a null state was saved; HasStateSave tells the two apart.
NodePtr UISceneStateCache::GetStateSave(const std::string& sceneName) {
  auto& m = StateCache();
  auto it = m.find(sceneName);
  return it == m.end() ? nullptr : it->second;
}
NodePtr UISceneStateCache::RemoveStateSave(const std::string& sceneName) {
  auto& m = StateCache();
  auto it = m.find(sceneName);
  if (it == m.end()) return nullptr;
  // Moved out before the erase, which destroys the map's entry, so ownership passes to the caller.
  NodePtr v = std::move(it->second);
  m.erase(it);
  return v;
}
void UISceneStateCache::ClearStateSave() { StateCache().clear(); }
