/*
 * Describes the modes, the page node and the transition records to the engine's type system, so
 * that scripts can create requests and page nodes and read events. The work runs once per process,
 * on the first call, and also installs a reset callback for the static scene hooks.
 */
#include "ui/scenes/ui_scene_types.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"

void RegisterUISceneRecordTypes() {
  // The static initialiser makes repeated calls harmless: the lambda runs on the first one and
  // later calls find the variable set.
  static bool done = [] {
    using engine::TypeBuilder;
    // Static hooks outlive the scenes and may hold script functions, so a reset has to drop them.
    // The per-scene onPageTransition is not touched here.
    engine::RegisterReset([] {
      UIScene::onScenePageTransition = nullptr;
      UIScene::onBeforeScenePagesRecover = nullptr;
      UIScene::onScenePagesRecover = nullptr;
    });
    TypeBuilder<PageTransitiveMode>("UIScene.PageTransitiveMode")
        .Enum("Single", PageTransitiveMode::Single)
        .Enum("Additive", PageTransitiveMode::Additive)
        .Enum("Replace", PageTransitiveMode::Replace)
        .Enum("Group", PageTransitiveMode::Group)
        .Enum("Auto", PageTransitiveMode::Auto)
        .Done();
    TypeBuilder<PageTransactionType>("UIScene.PageTransactionType")
        .Enum("To", PageTransactionType::To)
        .Enum("Back", PageTransactionType::Back)
        .Done();
    TypeBuilder<PageTransactionMoment>("UIScene.PageTransactionMoment")
        .Enum("Before", PageTransactionMoment::Before)
        .Enum("After", PageTransactionMoment::After)
        .Done();
    // Constructible with writable fields, so a script can build a stack by hand and pass it to
    // ReplaceStateSave.
    TypeBuilder<UIScenePageNode>("UIScene.PageNode")
        .Constructor()
        .Field("pre", &UIScenePageNode::pre)
        .Field("child", &UIScenePageNode::child)
        .Field("pageID", &UIScenePageNode::pageID)
        .Field("visible", &UIScenePageNode::visible)
        .Done();
    TypeBuilder<PageTransitiveOptions>("UIScene.PageTransitiveOptions")
        .Constructor()
        .Field("toPageID", &PageTransitiveOptions::toPageID)
        .Field("transitiveMode", &PageTransitiveOptions::transitiveMode)
        .Field("userData", &PageTransitiveOptions::userData)
        .Field("stackIndex", &PageTransitiveOptions::stackIndex)
        .Done();
    // Has no constructor and exposes read-only fields: scripts receive events but cannot create or
    // alter them.
    TypeBuilder<PageTransitionEventArgs>("UIScene.PageTransitionEventArgs")
        .ReadOnlyField("sceneName", &PageTransitionEventArgs::sceneName)
        .ReadOnlyField("fromPage", &PageTransitionEventArgs::fromPage)
        .ReadOnlyField("toPage", &PageTransitionEventArgs::toPage)
        .ReadOnlyField("transitiveOptions", &PageTransitionEventArgs::transitiveOptions)
        .ReadOnlyField("transactionType", &PageTransitionEventArgs::transactionType)
        .ReadOnlyField("moment", &PageTransitionEventArgs::moment)
        .Done();
    return true;
  }();
  (void)done;
}
