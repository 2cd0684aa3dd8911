// Rect masks: clip rects and culling of the graphics below, nesting, and the
// mask lookups.

#include <gtest/gtest.h>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/mask.h"

namespace {

using engine::Rect;
using engine::SceneObject;

// Checks what rect masks leave on the canvas renderers of the graphics below them, and what the
// mask lookups find when walking up a tree. Objects are placed by size and anchored position
// around their parent's centre, so the clip rects can be worked out by hand. The clipping tests
// tick after each change and before they read a renderer, while the lookups are asked directly.
class UIMaskTest : public engine::testing::EngineFixture {
 protected:
  SceneObject* Make(SceneObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    o->GetRectTransform()->SetSizeDelta(size);
    o->GetRectTransform()->SetAnchoredPosition(pos);
    return o;
  }
};

void ExpectRect(Rect got, Rect want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.width, want.width);
  EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST_F(UIMaskTest, RectMaskClipsAndCullsItsGraphics) {
  SceneObject* canvas = SceneObject::CreateUI("Canvas");
  canvas->AddComponent<engine::Canvas>();
  SceneObject* view = Make(canvas, "View", {}, {100, 100});
  auto* mask = view->AddComponent<engine::RectMask2D>();
  // The first component is the left edge: the view spans -50 to 50, so the clip starts at -40 and
  // is 90 wide.
  mask->set_padding({10, 0, 0, 0});
  auto* inside = Make(view, "Inside", {}, {50, 50})->AddComponent<engine::Image>();
  // It spans 175 to 225 in x, wholly to the right of the mask's edge at 50, so it is culled and
  // not just clipped.
  auto* away = Make(view, "Away", {200, 0}, {50, 50})->AddComponent<engine::Image>();
  auto* free = Make(canvas, "Free", {}, {50, 50})->AddComponent<engine::Image>();
  auto* unmasked = Make(view, "Unmaskable", {}, {50, 50})->AddComponent<engine::Image>();
  unmasked->set_maskable(false);
  Tick();
  ASSERT_TRUE(inside->canvasRenderer()->hasRectClipping());
  ExpectRect(inside->canvasRenderer()->clipRect(), {-40, -50, 90, 100});
  EXPECT_FALSE(inside->canvasRenderer()->cull());
  EXPECT_TRUE(away->canvasRenderer()->cull());
  EXPECT_FALSE(free->canvasRenderer()->hasRectClipping());
  EXPECT_FALSE(unmasked->canvasRenderer()->hasRectClipping());
  EXPECT_EQ(engine::MaskUtilities::GetRectMaskForClippable(inside), mask);
  EXPECT_EQ(engine::MaskUtilities::GetRectMaskForClippable(free), nullptr);

  // A nested mask clips to both.
  SceneObject* inner = Make(view, "Inner", {50, 0}, {100, 20});
  inner->AddComponent<engine::RectMask2D>();
  auto* deep = Make(inner, "Deep", {}, {10, 10})->AddComponent<engine::Image>();
  Tick();
  // Inner spans 0 to 100 by -10 to 10, and the outer clip ends at x = 50, so the overlap is 50 by
  // 20. The rect stays in the same space as the outer one and is not relative to Inner.
  ExpectRect(deep->canvasRenderer()->clipRect(), {0, -10, 50, 20});

  // Leaving the mask drops the clipping and the cull.
  mask->SetEnabled(false);
  Tick();
  EXPECT_FALSE(inside->canvasRenderer()->hasRectClipping());
  // A cull flag left set would keep the graphic hidden after its mask is gone.
  EXPECT_FALSE(away->canvasRenderer()->cull());
}

TEST_F(UIMaskTest, Lookups) {
  SceneObject* root = SceneObject::CreateUI("Root");
  auto* root_canvas = root->AddComponent<engine::Canvas>();
  SceneObject* mid = Make(root, "Mid", {}, {10, 10});
  SceneObject* leaf = Make(mid, "Leaf", {}, {10, 10});
  EXPECT_EQ(engine::MaskUtilities::FindRootSortOverrideCanvas(leaf->GetTransform()), root_canvas);
  auto* nested = mid->AddComponent<engine::Canvas>();
  // A nested canvas that does not override sorting is passed over, and the search goes on up to
  // the root.
  EXPECT_EQ(engine::MaskUtilities::FindRootSortOverrideCanvas(leaf->GetTransform()), root_canvas);
  nested->set_overrideSorting(true);
  EXPECT_EQ(engine::MaskUtilities::FindRootSortOverrideCanvas(leaf->GetTransform()), nested);

  root->AddComponent<engine::Mask>();
  mid->AddComponent<engine::Mask>();
  // The count includes the object it stops at: Mid and Root make 2, while stopping at Mid makes 1.
  EXPECT_EQ(engine::MaskUtilities::GetStencilDepth(leaf->GetTransform(), root->GetTransform()), 2);
  EXPECT_EQ(engine::MaskUtilities::GetStencilDepth(leaf->GetTransform(), mid->GetTransform()), 1);
}

}  // namespace
