// The graphic raycaster over a tricky tree: what it keeps of the graphics
// between calls (placement, draw order) follows every change of the tree, the
// hits and their order stay those of a plain hit test that inverts each
// graphic's world matrix and sorts by sibling-index paths; reversed graphics.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/raycast.h"

namespace {

using engine::Canvas;
using engine::GraphicRaycaster;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Strings = std::vector<std::string>;

std::vector<int> PathOf(const Transform* t) {
  std::vector<int> out;
  for (; t; t = t->Parent()) out.push_back(t->GetSiblingIndex());
  std::reverse(out.begin(), out.end());
  return out;
}

// The plain hit test: every enabled graphic of the canvas, its rect through
// the inverse of its world matrix, front first by sibling-index paths.
// (The trees here carry no groups, masks or filters.)
Strings Reference(GraphicRaycaster* raycaster, Vector2 p) {
  Canvas* c = raycaster->canvas();
  struct Hit {
    engine::Graphic* g;
    std::vector<int> path;
  };
  std::vector<Hit> hits;
  for (const auto& ref : engine::ui_detail::EnabledGraphics()) {
    engine::Graphic* g = ref.Get();
    if (!g || !g->raycastTarget() || !g->IsActive() || g->canvas() != c) continue;
    if (auto* r = g->GetComponent<engine::CanvasRenderer>(); r && r->cull()) continue;
    if (!engine::RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), p, nullptr,
                                                                     g->raycastPadding()))
      continue;
    hits.push_back({g, PathOf(g->GetTransform())});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.path > b.path; });
  Strings names;
  for (const Hit& h : hits) names.push_back(h.g->GetSceneObject()->Name());
  return names;
}

Strings Raycast(GraphicRaycaster* raycaster, Vector2 p) {
  engine::PointerEventData data;
  data.position = p;
  std::vector<engine::RaycastResult> results;
  raycaster->Raycast(data, results);
  Strings names;
  for (size_t k = 0; k < results.size(); ++k) {
    names.push_back(results[k].gameObject->Name());
    EXPECT_EQ(results[k].depth, static_cast<int>(results.size() - 1 - k));
  }
  return names;
}

class UIRaycastTest : public engine::testing::EngineFixture {
 protected:
  SceneObject* MakeImage(SceneObject* parent, const std::string& name, Vector2 pos, Vector2 size = {100, 100}) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    o->GetRectTransform()->SetSizeDelta(size);
    o->GetRectTransform()->SetAnchoredPosition(pos);
    o->AddComponent<engine::Image>();
    return o;
  }
  // A screen-space canvas with its raycaster.
  SceneObject* MakeCanvas(const std::string& name) {
    SceneObject* o = SceneObject::CreateUI(name);
    o->AddComponent<Canvas>();
    o->AddComponent<GraphicRaycaster>();
    return o;
  }
  SceneObject* Find(const std::string& name) { return SceneObject::Find(name); }
  // The screen point `offset` from the canvas's centre.
  static Vector2 At(SceneObject* canvas, Vector2 offset) {
    const Vector3 c = canvas->GetTransform()->Position();
    return {c.x + offset.x, c.y + offset.y};
  }
};

// Nested panels with offsets, rotations about Z, scales (one negative, one
// zero), stretching anchors, pivots, paddings and a nested canvas; then one
// change after another, each checked over a grid of points.
TEST_F(UIRaycastTest, HitsAndOrderFollowEveryChangeOfATrickyTree) {
  SceneObject* canvas = MakeCanvas("Canvas");
  SceneObject* panel = MakeImage(canvas, "Panel", {10, -5}, {300, 200});
  SceneObject* stretch = MakeImage(panel, "Stretch", {0, 0}, {-40, -40});
  stretch->GetRectTransform()->SetAnchorMin({0, 0});
  stretch->GetRectTransform()->SetAnchorMax({1, 1});
  SceneObject* tilted = MakeImage(stretch, "Tilted", {20, 10}, {80, 40});
  tilted->GetTransform()->SetLocalEulerAngles({0, 0, 30});
  SceneObject* mirrored = MakeImage(panel, "Mirrored", {-60, 30}, {50, 70});
  mirrored->GetTransform()->SetLocalScale({-1.5f, 0.75f, 1});
  mirrored->GetRectTransform()->SetPivot({0.2f, 0.9f});
  MakeImage(mirrored, "Inner", {5, 5}, {30, 30});
  SceneObject* flat = MakeImage(panel, "Flat", {0, 0}, {60, 60});
  flat->GetTransform()->SetLocalScale({0, 1, 1});  // singular: its inverse is zero
  SceneObject* padded = MakeImage(canvas, "Padded", {-20, 0}, {120, 120});
  padded->GetComponent<engine::Image>()->set_raycastPadding({-10, 5, 15, -20});
  SceneObject* nested = MakeImage(canvas, "Nested", {40, 20}, {100, 100});
  nested->AddComponent<Canvas>();
  MakeImage(nested, "InNested", {0, 0}, {60, 60});
  MakeImage(canvas, "Top", {30, 0}, {70, 90});
  Tick();
  auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
  auto* nestedRaycaster = nested->AddComponent<GraphicRaycaster>();

  int checked = 0, hits = 0;
  auto check = [&](const std::string& after) {
    SCOPED_TRACE(after);
    for (float x = -180; x <= 180; x += 10)
      for (float y = -130; y <= 130; y += 10) {
        const Vector2 p = At(canvas, {x, y});
        const Strings expected = Reference(raycaster, p);
        ASSERT_EQ(Raycast(raycaster, p), expected) << "at " << x << ", " << y;
        ASSERT_EQ(Raycast(nestedRaycaster, p), Reference(nestedRaycaster, p)) << "at " << x << ", " << y;
        hits += static_cast<int>(expected.size());
        ++checked;
      }
  };
  check("built");
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"a panel moved", [&] { panel->GetRectTransform()->SetAnchoredPosition({-25, 15}); }},
      {"a parent's rect resized (the stretching child follows)",
       [&] { panel->GetRectTransform()->SetSizeDelta({340, 150}); }},
      {"a rotation about Z", [&] { stretch->GetTransform()->SetLocalEulerAngles({0, 0, -20}); }},
      {"a scale", [&] { panel->GetTransform()->SetLocalScale({1.25f, 0.8f, 1}); }},
      {"a pivot", [&] { tilted->GetRectTransform()->SetPivot({1, 0}); }},
      {"sibling order", [&] { panel->GetTransform()->SetAsLastSibling(); }},
      {"a reparent", [&] { Find("Top")->GetTransform()->SetParent(mirrored->GetTransform(), false); }},
      {"padding", [&] { padded->GetComponent<engine::Image>()->set_raycastPadding({30, 30, 30, 30}); }},
      {"not a raycast target", [&] { tilted->GetComponent<engine::Image>()->set_raycastTarget(false); }},
      {"a disabled graphic", [&] { stretch->GetComponent<engine::Image>()->SetEnabled(false); }},
      {"an inactive object", [&] { mirrored->SetActive(false); }},
      {"active again", [&] { mirrored->SetActive(true); }},
      {"enabled again", [&] { stretch->GetComponent<engine::Image>()->SetEnabled(true); }},
      {"a graphic added to a placed object",
       [&] { SceneObject::CreateUI("Late", panel)->GetRectTransform()->SetSizeDelta({500, 10}); }},
      {"its image", [&] { Find("Late")->AddComponent<engine::Image>(); }},
      {"a destroyed graphic", [&] { engine::DestroyImmediate(Find("Inner")); }},
      {"a destroyed subtree", [&] { engine::DestroyImmediate(stretch); }},
      {"a moved canvas child with a nested canvas",
       [&] { nested->GetRectTransform()->SetAnchoredPosition({-50, -40}); }},
      {"the nested canvas disabled", [&] { nested->GetComponent<Canvas>()->SetEnabled(false); }},
      {"many changes at once",
       [&] {
         for (int i = 0; i < 12; ++i) MakeImage(canvas, "Extra" + std::to_string(i), {i * 9.0f - 50, i * 5.0f}, {40, 40});
         Find("Extra3")->GetTransform()->SetSiblingIndex(0);
         engine::DestroyImmediate(Find("Extra5"));
         Find("Extra7")->GetComponent<engine::Image>()->SetEnabled(false);
       }},
  };
  for (const auto& step : steps) {
    step.change();
    Tick();
    check(step.what);
  }
  EXPECT_GT(hits, checked);  // the grid crosses overlapping graphics, not empty space only
}

// A graphic whose forward points away from the view (its face turned from
// the camera, as a rotation of 180 degrees about Y or X does) is skipped
// while the raycaster ignores reversed graphics, and hit when it does not.
TEST_F(UIRaycastTest, ReversedGraphicsAreSkippedUnlessKept) {
  struct Case {
    const char* what;
    Vector3 parent;  // Euler angles of the parent and of the image
    Vector3 image;
    bool reversed;
  };
  const Case cases[] = {
      {"facing the screen", {0, 0, 0}, {0, 0, 0}, false},
      {"turned about Z", {0, 0, 0}, {0, 0, 180}, false},
      {"tilted about Y", {0, 0, 0}, {0, 60, 0}, false},
      {"turned about Y", {0, 0, 0}, {0, 180, 0}, true},
      {"turned about X", {0, 0, 0}, {180, 0, 0}, true},
      {"past a right angle about Y", {0, 0, 0}, {0, 100, 0}, true},
      {"turned by its parent", {0, 180, 0}, {0, 0, 0}, true},
      {"turned back by its own rotation", {0, 180, 0}, {0, 180, 0}, false},
  };
  SceneObject* canvas = MakeCanvas("Canvas");
  auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
  EXPECT_TRUE(raycaster->ignoreReversedGraphics());
  SceneObject* holder = SceneObject::CreateUI("Holder", canvas);
  SceneObject* image = MakeImage(holder, "Image", {0, 0}, {100, 100});
  Tick();
  const Vector2 p = At(canvas, {5, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holder->GetTransform()->SetLocalEulerAngles(c.parent);
    image->GetTransform()->SetLocalEulerAngles(c.image);
    raycaster->set_ignoreReversedGraphics(true);
    EXPECT_EQ(Raycast(raycaster, p), c.reversed ? Strings{} : Strings{"Image"});
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Raycast(raycaster, p), Strings{"Image"});
  }
}

// Through a camera canvas the view is the camera's forward: with the camera
// turned to look along -Z, the unturned image faces away and the turned one
// faces it.
TEST_F(UIRaycastTest, ReversedIsJudgedAgainstTheEventCamera) {
  auto* cam = SceneObject::Create("Cam")->AddComponent<engine::Camera>();
  cam->GetTransform()->SetLocalEulerAngles({0, 180, 0});
  SceneObject* canvas = MakeCanvas("Canvas");
  canvas->GetComponent<Canvas>()->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  canvas->GetComponent<Canvas>()->set_worldCamera(cam);
  MakeImage(canvas, "Plain", {0, 0});
  MakeImage(canvas, "Turned", {0, 0})->GetTransform()->SetLocalEulerAngles({0, 180, 0});
  Tick();
  auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
  ASSERT_EQ(raycaster->eventCamera(), cam);
  const Vector2 p = engine::RectTransformUtility::WorldToScreenPoint(cam, Find("Plain")->GetTransform()->Position());
  EXPECT_EQ(Raycast(raycaster, p), Strings{"Turned"});
  raycaster->set_ignoreReversedGraphics(false);
  EXPECT_EQ(Raycast(raycaster, p), (Strings{"Turned", "Plain"}));
}

}  // namespace
