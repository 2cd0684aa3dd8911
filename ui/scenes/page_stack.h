#pragma once
// The rules of a UI scene's page stack: a chain of nodes running down from the top.
// A node links to the next lower entry through `pre` when that entry is in
// the same group, or through `child` when it is the top of the group below.
// Stack indexes: -1 the top, -2 the entry below, ...; +1 the bottom, +2 the
// entry above it, ...; 0 names no entry.
//
// The chains are shared: the scene's stack, the saved-stack cache and the
// scripts hold the same nodes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/scenes/ui_scene.h"

using UIScenePageNode = UIScene::PageNode;

enum class PageTransitiveMode : int32_t { Single = 0, Additive = 1, Replace = 2, Group = 3, Auto = 4 };

// What the stack update of a to-page transition tells the display step.
struct PageStackUpdateResult {
  std::vector<std::string> shouldHidePages;
  std::string shouldLostFocusPageID;  // empty: none
  bool hasLostFocusPage = false;
  int32_t showAtStackIndex = -1;
  bool showWithoutFocus = false;
  // The new page is the stack's top: it is drawn on top, whatever the requested index.
  bool newPageOnTop = false;
  std::string fromPageID;
  bool hasFromPage = false;
};

// What one back step did to the stack.
struct PageStackBackResult {
  std::string fromPageID;
  std::string toPageID;
  // The new top group's visible pages, from the top down.
  std::vector<std::string> showPages;
};

class PageStack {
 public:
  using Node = UIScenePageNode;
  using NodePtr = std::shared_ptr<Node>;
  using Pushable = std::function<bool(const std::string& pageID)>;
  using IsVisible = std::function<bool(const std::string& pageID)>;

  // The next lower entry (pre, else child), or null.
  static const NodePtr& Next(const Node& n) { return n.pre ? n.pre : n.child; }
  // Inserts a new node for `pageID` at `stackIndex` into the stack whose top is `top`
  // (null: empty) and returns the new top. 0 throws "StackIndex = 0 is invalid!".
  static NodePtr Insert(const NodePtr& top, const std::string& pageID, int32_t stackIndex);
  // The node at a stack index, or null (0, empty stack, beyond the depth).
  static NodePtr NodeAt(const NodePtr& top, int32_t stackIndex);
  static int32_t Depth(const NodePtr& top);
  // Every walk over a chain refuses one whose links loop, with
  // "Page stack is corrupt: its links loop back to page <id>".
  static void CheckChain(const NodePtr& top);
  [[noreturn]] static void ThrowLoop(const Node& at);

  // Page types of the pages: FullScreen 0, Dialog 1. Auto is Group for FullScreen, Additive
  // for Dialog; any other type logs "Unknow PageType:" and uses Single.
  static PageTransitiveMode ResolveMode(PageTransitiveMode mode, int32_t pageType);
  // The stack update of a to-page transition. `top` is updated in place; on a throw
  // (stack index 0) the stack is left as it was.
  static PageStackUpdateResult Push(NodePtr& top, const std::string& toPageID, PageTransitiveMode mode,
                                    int32_t pageType, int32_t stackIndex, const Pushable& pushable);
  // Pops one entry when the top has a lower one: false (stack unchanged) otherwise.
  static bool Back(NodePtr& top, PageStackBackResult& out);
  // Unlinks the first node below the top that holds `pageID`; false when there is none.
  static bool RemoveBelowTop(const NodePtr& top, const std::string& pageID);

  // The top group's nodes whose visible is set, from the top down.
  static std::vector<std::string> VisibleTopGroup(const NodePtr& top);
  // The top group's nodes from the bottom up.
  static std::vector<NodePtr> TopGroupBottomUp(const NodePtr& top);
  // The negative index of the first node from the top holding the ID; 0 when none.
  static int32_t StackIndexOfPageID(const NodePtr& top, const std::string& pageID);
  // The page ID at the index, or none; 0 on a non-empty stack throws "StackIndex = 0 is invalid!".
  static std::optional<std::string> FindPageIDByStackIndex(const NodePtr& top, int32_t stackIndex);
  // The visible page a page shown at `stackIndex` is drawn beneath, or none. -n: the lowest
  // visible page among the first n entries from the top. +n: the lowest visible page among
  // the entries above the n-th from the bottom. 0 throws "stackIndex == 0 is invalid".
  static std::optional<std::string> FindVisiblePageCeilToStackIndex(const NodePtr& top, int32_t stackIndex,
                                                                    const IsVisible& isVisible);
};

// The saved stacks, keyed by scene name, for the whole process.
class UISceneStateCache {
 public:
  using Node = UIScenePageNode;
  using NodePtr = std::shared_ptr<Node>;
  static void ReplaceStateSave(const std::string& sceneName, NodePtr state);
  static bool HasStateSave(const std::string& sceneName);
  static NodePtr GetStateSave(const std::string& sceneName);
  static NodePtr RemoveStateSave(const std::string& sceneName);
  static void ClearStateSave();
};
