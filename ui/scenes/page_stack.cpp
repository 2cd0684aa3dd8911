#include "ui/scenes/page_stack.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

using Node = UIScenePageNode;
using NodePtr = std::shared_ptr<Node>;

NodePtr PageStack::Insert(const NodePtr& top, const std::string& pageID, int32_t stackIndex) {
  if (stackIndex == 0) throw engine::Exception("StackIndex = 0 is invalid!");
  auto node = std::make_shared<Node>(pageID);
  NodePtr found = stackIndex == -1 ? nullptr : NodeAt(top, stackIndex + 1);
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
  found->pre = node;
  return top;
}

NodePtr PageStack::NodeAt(const NodePtr& top, int32_t stackIndex) {
  if (stackIndex == 0 || !top) return nullptr;
  int64_t steps;
  if (stackIndex < 0) {
    steps = -static_cast<int64_t>(stackIndex) - 1;
  } else {
    int32_t depth = Depth(top);
    if (stackIndex > depth) return nullptr;
    steps = depth - stackIndex;
  }
  const Node* n = top.get();
  const NodePtr* at = &top;
  for (int64_t i = 0; i < steps; ++i) {
    at = &Next(*n);
    n = at->get();
    if (!n) return nullptr;
  }
  return *at;
}

int32_t PageStack::Depth(const NodePtr& top) {
  int32_t d = 0;
  for (const Node* n = top.get(); n; n = Next(*n).get()) ++d;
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
  if (!top) {
    top = std::make_shared<Node>(toPageID);
    return r;
  }
  const bool topPushable = !pushable || pushable(top->pageID);
  switch (mode) {
    case PageTransitiveMode::Single:
      r.shouldHidePages.push_back(top->pageID);
      if (topPushable)
        top->visible = false;
      else
        top = NodePtr(Next(*top));
      top = Insert(top, toPageID, -1);
      break;
    case PageTransitiveMode::Additive: {
      NodePtr newTop = Insert(top, toPageID, stackIndex);
      if (newTop != top) {
        r.shouldLostFocusPageID = Next(*newTop) ? Next(*newTop)->pageID : std::string();
        r.hasLostFocusPage = static_cast<bool>(Next(*newTop));
      } else {
        r.showWithoutFocus = true;
      }
      top = std::move(newTop);
      break;
    }
    case PageTransitiveMode::Group: {
      for (const Node* n = top.get(); n; n = n->pre.get())
        if (n->visible) r.shouldHidePages.push_back(n->pageID);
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

bool PageStack::RemoveBelowTop(const NodePtr& top, const std::string& pageID) {
  for (Node* u = top.get(); u && Next(*u);) {
    NodePtr n = Next(*u);
    if (n->pageID != pageID) {
      u = n.get();
      continue;
    }
    if (u->pre == n) {
      if (n->pre) {
        u->pre = n->pre;
      } else {
        u->pre = nullptr;
        if (n->child) u->child = n->child;
      }
    } else {
      u->child = n->pre ? n->pre : n->child;
    }
    return true;
  }
  return false;
}

std::vector<std::string> PageStack::VisibleTopGroup(const NodePtr& top) {
  std::vector<std::string> ids;
  for (const Node* n = top.get(); n; n = n->pre.get())
    if (n->visible) ids.push_back(n->pageID);
  return ids;
}

std::vector<NodePtr> PageStack::TopGroupBottomUp(const NodePtr& top) {
  std::vector<NodePtr> nodes;
  for (NodePtr n = top; n; n = n->pre) nodes.push_back(n);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

int32_t PageStack::StackIndexOfPageID(const NodePtr& top, const std::string& pageID) {
  int32_t i = -1;
  for (const Node* n = top.get(); n; n = Next(*n).get(), --i)
    if (n->pageID == pageID) return i;
  return 0;
}

std::optional<std::string> PageStack::FindPageIDByStackIndex(const NodePtr& top, int32_t stackIndex) {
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
  const Node* n = top.get();
  for (int64_t i = 0; i < count && n; ++i, n = Next(*n).get())
    if (isVisible && isVisible(n->pageID)) found = n->pageID;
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
NodePtr UISceneStateCache::GetStateSave(const std::string& sceneName) {
  auto& m = StateCache();
  auto it = m.find(sceneName);
  return it == m.end() ? nullptr : it->second;
}
NodePtr UISceneStateCache::RemoveStateSave(const std::string& sceneName) {
  auto& m = StateCache();
  auto it = m.find(sceneName);
  if (it == m.end()) return nullptr;
  NodePtr v = std::move(it->second);
  m.erase(it);
  return v;
}
void UISceneStateCache::ClearStateSave() { StateCache().clear(); }
