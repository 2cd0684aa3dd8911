/*
 * Verifies that, once the page types are registered, the registry finds them by the script names
 * listed here and exposes the option fields by name, and that a newly built PageTransitiveOptions
 * holds its expected defaults.
 */
#include <gtest/gtest.h>

#include "platform/engine/base/type_info.h"
#include "ui/scenes/ui_page_types.h"
#include "ui/scenes/ui_scene_types.h"

namespace {

TEST(UISceneTypesTest, ScriptNamesOfTheTransitionRecordsAndPageLoading) {
  RegisterUIPageTypes();
  for (const char* name : {"UIScene.PageTransitiveMode", "UIScene.PageTransitiveOptions", "UIScene.PageTransactionMoment",
                           "UIScene.PageNode", "UIScene.PageTransitionEventArgs", "UIPageManager",
                           "UDesign.Scene.UIPageRegister", "UIPageConfigList"}) {
    // Puts the name into the failure message; as the check is an EXPECT, the loop carries on and
    // one run shows each missing name.
    SCOPED_TRACE(name);
    EXPECT_NE(engine::TypeRegistry::FindByScriptName(name), nullptr);
  }
  const auto* mode = engine::TypeRegistry::FindByScriptName("UIScene.PageTransitiveMode");
  ASSERT_TRUE(mode->IsEnum());
  const auto* options = engine::TypeRegistry::FindByScriptName("UIScene.PageTransitiveOptions");
  for (const char* field : {"toPageID", "transitiveMode", "userData", "stackIndex"})
    EXPECT_NE(options->FindProperty(field), nullptr) << field;

  PageTransitiveOptions o;
  EXPECT_EQ(o.transitiveMode, PageTransitiveMode::Auto);
  EXPECT_EQ(o.stackIndex, -1);
  EXPECT_TRUE(o.userData.IsNull());
}

}  // namespace
