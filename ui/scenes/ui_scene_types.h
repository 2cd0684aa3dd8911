#pragma once
// The request and event records of UI scene transitions, shared by the scene,
// its hooks and the scripts.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/base/value.h"
#include "ui/scenes/page_stack.h"

enum class PageTransactionType : int32_t { To = 0, Back = 1 };
enum class PageTransactionMoment : int32_t { Before = 0, After = 1 };

// A to-page request; scripts create and fill it.
class PageTransitiveOptions : public engine::HostObject {
 public:
  using Ptr = std::shared_ptr<PageTransitiveOptions>;
  std::string toPageID;
  PageTransitiveMode transitiveMode = PageTransitiveMode::Auto;
  // Handed on to the pages' show and hide events.
  engine::Value userData;
  // Where an Additive transition inserts the page.
  int32_t stackIndex = -1;
  std::string ToString() const override { return "UIScene+PageTransitiveOptions"; }
};

// One transition event, read-only for listeners.
class PageTransitionEventArgs : public engine::HostObject {
 public:
  using Ptr = std::shared_ptr<const PageTransitionEventArgs>;
  std::string sceneName;
  engine::Value fromPage;  // page ID or null
  engine::Value toPage;    // page ID or null
  PageTransitiveOptions::Ptr transitiveOptions;  // null for back steps
  PageTransactionType transactionType = PageTransactionType::To;
  PageTransactionMoment moment = PageTransactionMoment::Before;
  std::string ToString() const override { return "UIScene+PageTransitionEventArgs"; }
};

// TypeBuilder registrations of the records above, the page node and the modes.
void RegisterUISceneRecordTypes();
