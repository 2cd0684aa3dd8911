// Layout: vertical, horizontal and grid groups, the content size fitter,
// layout elements and preferred sizes of images and texts.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/text.h"

namespace {

using engine::LayoutElement;
using engine::LayoutUtility;
using engine::Rect;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector3;

// Builds small UI trees under a canvas, runs the layout and compares the resulting rects and
// reported sizes with values worked out by hand. Children get their sizes from layout elements,
// and their placement is measured from the parent's top-left corner, so the expected numbers read
// like padding plus offsets. Layout is brought up to date either by a tick, which goes through the
// canvas pass, or by an immediate rebuild of one rect; one of the two has to come between a change
// and the check of a placement.
class UILayoutTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    canvas = SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
  }
  SceneObject* Child(SceneObject* parent, const char* name, float pref_w, float pref_h, float flex_w = -1) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    auto* le = o->AddComponent<LayoutElement>();
    // A value of -1 leaves the property unset, so a child made with it states no wish of its own
    // on that axis.
    le->set_preferredWidth(pref_w);
    le->set_preferredHeight(pref_h);
    le->set_flexibleWidth(flex_w);
    return o;
  }
  // The child's rect from its parent's top-left corner, y growing downward.
  static Rect Placed(SceneObject* child) {
    Vector3 p[4], c[4];
    // Corners run bottom-left, top-left, top-right, bottom-right, so index 1 is the top-left of
    // both rects. World y grows upward, hence the parent's y minus the child's. The widths and
    // heights hold for rects that are not rotated.
    static_cast<RectTransform*>(child->GetTransform()->Parent())->GetWorldCorners(p);
    child->GetRectTransform()->GetWorldCorners(c);
    return {c[1].x - p[1].x, p[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
  }
  SceneObject* canvas = nullptr;
};

// The label names the child in a failure message, since the reported line lies in this helper and
// not in the test.
void ExpectRect(Rect got, Rect want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.width, want.width) << what;
  EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

TEST_F(UILayoutTest, VerticalGroupWithPaddingSpacingAndFitter) {
  SceneObject* content = SceneObject::CreateUI("Content", canvas);
  // With the pivot on the top edge, the height set by the fitter extends the content downward and
  // leaves its top in place.
  content->GetRectTransform()->SetPivot({0.5f, 1.0f});
  content->GetRectTransform()->SetSizeDelta({200, 0});
  auto* group = content->AddComponent<engine::VerticalLayoutGroup>();
  // The order is left, right, top, bottom. The width left for children is 200 - 10 - 10 = 180,
  // which they fill although their preferred widths are unset.
  group->set_padding({10, 10, 5, 15});
  group->set_spacing(4);
  group->set_childForceExpandHeight(false);
  auto* fitter = content->AddComponent<engine::ContentSizeFitter>();
  fitter->set_verticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
  SceneObject* a = Child(content, "A", -1, 30);
  SceneObject* b = Child(content, "B", -1, 50);
  // This minimum lies below the preferred height of 50, so it must not change the result.
  b->GetComponent<LayoutElement>()->set_minHeight(20);
  SceneObject* c = Child(content, "C", -1, 10);
  SceneObject* hidden = Child(content, "Hidden", -1, 99);
  hidden->GetComponent<LayoutElement>()->set_ignoreLayout(true);
  Tick();  // the canvas pass rebuilds the marked layout
  // Top padding, three children with two gaps, bottom padding: 5 + 30 + 4 + 50 + 4 + 10 + 15 =
  // 118. The ignored child's 99 is not in it.
  EXPECT_FLOAT_EQ(content->GetRectTransform()->GetRect().height, 118.0f);
  ExpectRect(Placed(a), {10, 5, 180, 30}, "A");
  // Each child starts where the one before ends plus the spacing: B at 5 + 30 + 4 = 39, C at 39 +
  // 50 + 4 = 93.
  ExpectRect(Placed(b), {10, 39, 180, 50}, "B");
  ExpectRect(Placed(c), {10, 93, 180, 10}, "C");
  EXPECT_EQ(group->rectChildren().size(), 3u);

  // A change marks the layout again; a deactivated child leaves it.
  c->SetActive(false);
  // Child 0 is A, whose preferred height goes from 30 to 40.
  content->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<LayoutElement>()->set_preferredHeight(40);
  Tick();
  // With C inactive its height and one of the two gaps go away, which gives 114.
  EXPECT_FLOAT_EQ(content->GetRectTransform()->GetRect().height, 5 + 40 + 4 + 50 + 15);
}

TEST_F(UILayoutTest, HorizontalGroupSharesSurplusByFlexibleWidth) {
  SceneObject* row = SceneObject::CreateUI("Row", canvas);
  row->GetRectTransform()->SetSizeDelta({200, 40});
  auto* group = row->AddComponent<engine::HorizontalLayoutGroup>();
  group->set_spacing(10);
  // Without forced expansion the surplus goes by flexible width alone, so A keeps its 50.
  group->set_childForceExpandWidth(false);
  group->set_childForceExpandHeight(false);
  group->set_childAlignment(engine::TextAnchor::MiddleLeft);
  SceneObject* a = Child(row, "A", 50, 20);
  SceneObject* b = Child(row, "B", 50, 20, 1);
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(row->GetRectTransform());
  ExpectRect(Placed(a), {0, 10, 50, 20}, "A");
  // The surplus is 200 - (50 + 10 + 50) = 90 and B, the one flexible child, takes it whole: 50 +
  // 90 = 140. On the cross axis the middle alignment gives (40 - 20) / 2 = 10.
  ExpectRect(Placed(b), {60, 10, 140, 20}, "B");
  EXPECT_FLOAT_EQ(group->preferredWidth(), 110.0f);
  EXPECT_FLOAT_EQ(group->flexibleWidth(), 1.0f);
}

TEST_F(UILayoutTest, GridGroupsPlaceCellsByCornerAndAxis) {
  SceneObject* grid = SceneObject::CreateUI("Grid", canvas);
  grid->GetRectTransform()->SetSizeDelta({200, 200});
  auto* g = grid->AddComponent<engine::GridLayoutGroup>();
  g->set_cellSize({50, 40});
  g->set_spacing({10, 5});
  g->set_padding({3, 0, 7, 0});
  g->set_constraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
  g->set_constraintCount(2);
  std::vector<SceneObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(SceneObject::CreateUI("Cell", grid));
  struct Case {
    engine::GridLayoutGroup::Corner corner;
    engine::GridLayoutGroup::Axis axis;
    int cell;
    float x, y;
  };
  using C = engine::GridLayoutGroup::Corner;
  using A = engine::GridLayoutGroup::Axis;
  // One column step is 50 + 10 = 60 and one row step 40 + 5 = 45. Five cells in two columns make
  // three rows, so cell 3 filled horizontally is in column 1, row 1: 3 + 60 = 63 and 7 + 45 = 52.
  // Filled vertically, three cells go down the first column and cell 3 opens the second at 63, 7.
  const Case cases[] = {
      {C::UpperLeft, A::Horizontal, 0, 3, 7},   {C::UpperLeft, A::Horizontal, 3, 63, 52},
      {C::UpperLeft, A::Horizontal, 4, 3, 97},  {C::UpperRight, A::Horizontal, 0, 63, 7},
      {C::LowerLeft, A::Horizontal, 0, 3, 97},  {C::UpperLeft, A::Vertical, 1, 3, 52},
      {C::UpperLeft, A::Vertical, 3, 63, 7},
  };
  for (const Case& c : cases) {
    g->set_startCorner(c.corner);
    g->set_startAxis(c.axis);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetRectTransform());
    ExpectRect(Placed(cells[c.cell]), {c.x, c.y, 50, 40}, "cell");
  }
  EXPECT_FLOAT_EQ(g->preferredWidth(), 3 + 110);
  // Three rows have two gaps between them, so one spacing is taken off again: 7 + 135 - 5 = 137.
  EXPECT_FLOAT_EQ(g->preferredHeight(), 7 + 45 * 3 - 5);
  // Flexible: as many columns as fit the width.
  g->set_constraint(engine::GridLayoutGroup::Constraint::Flexible);
  // The loop above ended on the vertical axis, so corner and axis are set back before the flexible
  // case.
  g->set_startCorner(C::UpperLeft);
  g->set_startAxis(A::Horizontal);
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetRectTransform());
  // The padding leaves 197 of width. Three columns need 170 and four would need 230, so cell 3
  // starts the second row.
  ExpectRect(Placed(cells[3]), {3, 52, 50, 40}, "flexible");
  EXPECT_FLOAT_EQ(g->preferredHeight(), 7 + 45 * 2 - 5);
}

TEST_F(UILayoutTest, PreferredSizesOfImagesTextsAndElements) {
  auto* tex = engine::Texture2D::Create("t", 64, 32);
  SceneObject* io = SceneObject::CreateUI("Img", canvas);
  auto* img = io->AddComponent<engine::Image>();
  img->set_sprite(engine::Sprite::Create(tex));
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(io->GetRectTransform()), 64.0f);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(io->GetRectTransform()), 32.0f);
  EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(io->GetRectTransform()), 0.0f);
  // A layout element of higher priority wins; an unset value falls through.
  auto* le = io->AddComponent<LayoutElement>();
  le->set_preferredWidth(10);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(io->GetRectTransform()), 10.0f);
  // The element leaves its height unset, so the image's 32 still counts.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(io->GetRectTransform()), 32.0f);
  le->set_minWidth(15);  // preferred is at least min
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(io->GetRectTransform()), 15.0f);

  SceneObject* to = SceneObject::CreateUI("Label", canvas);
  to->GetRectTransform()->SetSizeDelta({20, 100});
  auto* text = to->AddComponent<engine::Text>();
  text->set_fontSize(10);
  text->set_text("abc def");
  // The preferred width is that of the unwrapped line, even though the rect is 20 wide. The height
  // does depend on that width: the two words do not fit side by side, so there are two lines of
  // 10.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(to->GetRectTransform()), 35.0f);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(to->GetRectTransform()), 20.0f);
  // The rich-text label reports its preferred sizes to layouts the same way.
  SceneObject* ro = SceneObject::CreateUI("Rich", canvas);
  ro->GetRectTransform()->SetSizeDelta({20, 100});
  auto* rich = ro->AddComponent<engine::RichText>();
  rich->set_fontSize(10);
  rich->set_text("abc def");
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ro->GetRectTransform()), rich->preferredWidth());
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(ro->GetRectTransform()), rich->preferredHeight());
  // Without this check the two comparisons above would also pass if both sides reported zero.
  EXPECT_GT(rich->preferredWidth(), 0.0f);
  SceneObject* empty = SceneObject::CreateUI("Empty", canvas);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(empty->GetRectTransform()), 0.0f);
}

}  // namespace
