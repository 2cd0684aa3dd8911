// The UI system's records: notifications, canvas scaling, layers, and a
// page-like template through its data form.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/engine/app/screen.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/asset_references.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layers.h"
#include "platform/engine/ui/text.h"

namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::SceneObject;

// Counts the UI messages it hears.
class Probe : public engine::UIBehaviour {
 public:
  // One counter for each overridden message. They are public so that a test can name one through a
  // pointer to member.
  int hierarchy = 0, rect = 0, group = 0;
  void OnCanvasHierarchyChanged() override { ++hierarchy; }
  void OnRectTransformDimensionsChange() override { ++rect; }
  void OnCanvasGroupChanged() override { ++group; }
};

// Shared setup for the tests of messages, scaling, layers, templates and controls. The message
// tests call MakeTree, change one object, then compare Counts with a list in the order root, mid,
// leaf, outside, where outside should stay at 0. The other tests build their own objects and leave
// the tree members null.
class UISystemTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override {
    // Layers 8 and 9 are accepted, while 40 is there to be refused: layers are bits of a 32-bit
    // mask, so the highest is 31.
    config.user_layers = {{8, "InvisibleUI"}, {9, "Popup"}, {40, "Bad"}};
    config.sorting_layers = {"Background", "Default", "Overlay"};
  }

 public:
  // root / mid / leaf, plus an outsider; a probe on each.
  void MakeTree() {
    // The probes go on after the tree is built, so they do not hear the parenting of the objects.
    // Adding them may still raise some counts, which is why the rect and group tests reset before
    // they measure.
    root = SceneObject::CreateUI("Root");
    mid = SceneObject::CreateUI("Mid", root);
    leaf = SceneObject::CreateUI("Leaf", mid);
    outside = SceneObject::CreateUI("Outside");
    for (SceneObject* o : {root, mid, leaf, outside}) probes[o] = o->AddComponent<Probe>();
  }
  // The message counts of root, mid, leaf and outside, in that order.
  std::vector<int> Counts(int Probe::*field) {
    // The pointer to member picks the counter, so one function serves the three messages. MakeTree
    // must have run: looking up an unknown object in the map would insert a null probe and then
    // dereference it.
    std::vector<int> out;
    for (SceneObject* o : {root, mid, leaf, outside}) out.push_back(probes[o]->*field);
    return out;
  }
  // Clears the three counters on each probe, so that the next Counts shows only what the following
  // step sent.
  void ResetCounts() {
    for (auto& [o, p] : probes) p->hierarchy = p->rect = p->group = 0;
  }

  SceneObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *outside = nullptr;
  std::map<SceneObject*, Probe*> probes;
};

TEST_F(UISystemTest, CanvasChangesReachTheBehavioursBelowOnce) {
  MakeTree();
  // Adding, disabling and destroying a canvas, or moving an object under another one, should each
  // send a single message to the behaviours at or below the point of change. Root stays at 0
  // because messages go down the tree and not up.
  mid->AddComponent<Canvas>();
  EXPECT_EQ(Counts(&Probe::hierarchy), (std::vector<int>{0, 1, 1, 0}));

  ResetCounts();
  mid->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(Counts(&Probe::hierarchy), (std::vector<int>{0, 1, 1, 0}));

  ResetCounts();
  auto* other = SceneObject::CreateUI("Other");
  other->AddComponent<Canvas>();
  leaf->GetTransform()->SetParent(other->GetTransform());
  EXPECT_EQ(Counts(&Probe::hierarchy), (std::vector<int>{0, 0, 1, 0}));

  ResetCounts();
  // Destroys at once, so the message can be counted without running a frame.
  engine::DestroyImmediate(other->GetComponent<Canvas>());
  EXPECT_EQ(Counts(&Probe::hierarchy), (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(UISystemTest, ResizingARectReachesItAndItsStretchingChildren) {
  MakeTree();
  auto* midRect = mid->GetRectTransform();
  auto* leafRect = leaf->GetRectTransform();
  // Anchors at opposite corners of the parent make the leaf's size depend on mid's, so a resize of
  // mid changes both.
  leafRect->SetAnchorMin({0, 0});
  leafRect->SetAnchorMax({1, 1});
  ResetCounts();
  midRect->SetSizeDelta({300, 200});
  EXPECT_EQ(Counts(&Probe::rect), (std::vector<int>{0, 1, 1, 0}));

  ResetCounts();
  midRect->SetSizeDelta({300, 200});    // no change
  midRect->SetAnchoredPosition({5, 5});  // moves, same size
  EXPECT_EQ(Counts(&Probe::rect), (std::vector<int>{0, 0, 0, 0}));

  // With both anchors on one point the leaf's size no longer depends on its parent. That change
  // resizes the leaf itself, so the counts are cleared before mid is narrowed from 300 to 50.
  leafRect->SetAnchorMax({0, 0});  // fixed size now: its own size changed once
  ResetCounts();
  midRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 50);
  EXPECT_EQ(Counts(&Probe::rect), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(UISystemTest, GroupChangesReachTheBehavioursBelowOnce) {
  MakeTree();
  auto* group = mid->AddComponent<CanvasGroup>();
  ResetCounts();
  group->set_alpha(0.5f);
  EXPECT_EQ(Counts(&Probe::group), (std::vector<int>{0, 1, 1, 0}));
  // The counts are not reset here, so a second message would show up as 2.
  group->set_alpha(0.5f);  // unchanged
  EXPECT_EQ(Counts(&Probe::group), (std::vector<int>{0, 1, 1, 0}));

  auto* inner = leaf->AddComponent<CanvasGroup>();
  inner->set_alpha(0.5f);
  // Alphas multiply up the tree, 0.5 * 0.5 = 0.25. Once the inner group ignores its parents only
  // its own 0.5 counts, and turning off interaction on the outer group no longer reaches the leaf,
  // though it still blocks mid.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->GetTransform()), 0.25f);
  inner->set_ignoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->GetTransform()), 0.5f);
  group->set_interactable(false);
  EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf->GetTransform()));
  EXPECT_FALSE(CanvasGroup::AllowsInteraction(mid->GetTransform()));
}

TEST_F(UISystemTest, RootCanvasesFollowTheScreenAndTheScaleFactor) {
  auto* page = SceneObject::CreateUI("Page");
  auto* canvas = page->AddComponent<Canvas>();
  auto* scaler = page->AddComponent<engine::CanvasScaler>();
  scaler->set_uiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // The factor is the ratio of the screen to this size. For 1708 by 480 the width gives 1 and the
  // height 0.5; a match of 0.5 blends them as powers of two, 2 to the -0.5, or about 0.707, and
  // not as their mean of 0.75.
  scaler->set_referenceResolution({1708, 960});
  auto* child = SceneObject::CreateUI("Child", page);
  auto* nested = child->AddComponent<Canvas>();
  EXPECT_TRUE(canvas->isRootCanvas());
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(nested->rootCanvas(), canvas);
  EXPECT_EQ(Canvas::FindNearest(child->GetTransform()), nested);

  struct Case {
    int w, h;
    float match, factor;
  } cases[] = {
      {854, 480, 0.0f, 0.5f},
      {1708, 960, 0.0f, 1.0f},
      {1708, 480, 0.0f, 1.0f},   // width decides
      {1708, 480, 1.0f, 0.5f},   // height decides
      {1708, 480, 0.5f, 0.70710677f},
  };
  for (const auto& c : cases) {
    engine::Screen::SetResolution(c.w, c.h);
    scaler->set_matchWidthOrHeight(c.match);
    // The scaler's result is read after a frame, since the canvas pass applies it.
    Tick();
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.factor);
    auto size = page->GetRectTransform()->GetRect().Size();
    // The rect is sized in canvas units, so that size times factor covers the screen again: 854 /
    // 0.5 = 1708 units across, drawn at scale 0.5.
    EXPECT_FLOAT_EQ(size.x, c.w / c.factor);
    EXPECT_FLOAT_EQ(size.y, c.h / c.factor);
    EXPECT_FLOAT_EQ(page->GetRectTransform()->LocalScale().x, c.factor);
  }
  // The nested canvas is not sized by the pass.
  EXPECT_FLOAT_EQ(child->GetRectTransform()->SizeDelta().x, 100.0f);
}

TEST_F(UISystemTest, DirtyGraphicsUnderACanvasAreRebuiltOncePerChange) {
  auto* page = SceneObject::CreateUI("Page");
  page->AddComponent<Canvas>();
  auto* image = SceneObject::CreateUI("Image", page)->AddComponent<engine::Image>();
  // A graphic with no canvas above it is skipped by the rebuild pass, so its count stays at 0.
  auto* loose = SceneObject::CreateUI("Loose")->AddComponent<engine::Image>();
  Tick();
  EXPECT_EQ(image->rebuildCount(), 1);
  EXPECT_FALSE(image->verticesDirty());
  EXPECT_EQ(loose->rebuildCount(), 0);  // no canvas
  Tick();
  EXPECT_EQ(image->rebuildCount(), 1);
  // The value is clamped before it is compared with the old one: 2 becomes 1, which the image
  // already has, so nothing is marked for rebuilding. 0.25 is a real change, and the next frame
  // rebuilds the image once.
  image->set_fillAmount(2.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // clamped, unchanged: not dirty
  EXPECT_FALSE(image->verticesDirty());
  image->set_fillAmount(0.25f);
  EXPECT_TRUE(image->verticesDirty());
  Tick();
  EXPECT_EQ(image->rebuildCount(), 2);
  EXPECT_EQ(image->material()->shaderName(), "UI/Default");
  EXPECT_EQ(image->material(), engine::Graphic::defaultGraphicMaterial());
}

TEST_F(UISystemTest, LayerNames) {
  struct Case {
    const char* name;
    int layer;
  } cases[] = {{"Default", 0},     {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
               {"UI", 5},          {"InvisibleUI", 8},   {"Popup", 9},          {"Missing", -1},
               {"", -1},           {"Bad", -1}};
  // Unknown and empty names give -1, and so does "Bad", since its layer was refused at startup.
  for (const auto& c : cases) EXPECT_EQ(engine::LayerMask::NameToLayer(c.name), c.layer) << c.name;
  EXPECT_EQ(engine::LayerMask::LayerToName(8), "InvisibleUI");
  EXPECT_EQ(engine::LayerMask::LayerToName(3), "");
  EXPECT_EQ(engine::LayerMask::LayerToName(32), "");
  // The unknown name adds no bits, leaving 32 + 256 = 288. Shifting by its -1 would be undefined.
  EXPECT_EQ(engine::LayerMask::GetMask({"UI", "InvisibleUI", "Missing"}), (1 << 5) | (1 << 8));
  ExpectLog(engine::LogType::Warning, "\"Bad\" is not a user layer");

  auto sorting = engine::SortingLayer::layers();
  ASSERT_EQ(sorting.size(), 3u);
  EXPECT_EQ(sorting[1].name, "Default");
  // A sorting layer's id is separate from its place in the order: "Default" has id 0 though it
  // stands second, while the layer value is the position, 2 for "Overlay". An unknown name also
  // yields id 0, so that result alone cannot tell it from "Default".
  EXPECT_EQ(sorting[1].id, 0);
  EXPECT_EQ(engine::SortingLayer::GetLayerValueFromName("Overlay"), 2);
  EXPECT_EQ(engine::SortingLayer::IDToName(engine::SortingLayer::NameToID("Background")), "Background");
  EXPECT_EQ(engine::SortingLayer::NameToID("Nope"), 0);
}

TEST_F(UISystemTest, APageTemplateRoundTripsThroughDataAndInstantiate) {
  auto* texture = engine::Texture2D::Create("atlas", 256, 128);
  auto* sprite = engine::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 100.0f, {4, 4, 4, 4});
  // Ties the sprite to a key, so that the page's data stores the key instead of the sprite. The
  // path loader below turns the same key back into this sprite when the data is instantiated.
  engine::AssetReferences::Remember(sprite, "ui/sprite_bar");
  engine::AssetReferences::SetPathLoader([sprite](const std::string& key, const engine::TypeInfo*) {
    return key == "ui/sprite_bar" ? engine::Ref<engine::Object>(sprite) : engine::Ref<engine::Object>();
  });

  auto* page = SceneObject::CreateUI("Page");
  page->SetLayer(5);
  auto* canvas = page->AddComponent<Canvas>();
  canvas->set_overrideSorting(true);
  canvas->set_sortingOrder(12);
  page->AddComponent<engine::GraphicRaycaster>();
  page->AddComponent<CanvasGroup>()->set_alpha(0.75f);
  auto* bar = SceneObject::CreateUI("bar", page)->AddComponent<engine::Image>();
  bar->set_sprite(sprite);
  bar->set_type(engine::Image::Type::Filled);
  bar->set_fillAmount(0.3f);
  auto* label = SceneObject::CreateUI("text_des", page)->AddComponent<engine::Text>();
  label->set_text("loading");
  label->set_fontSize(22);
  label->set_alignment(engine::TextAnchor::MiddleCenter);
  label->set_color({1, 0, 0, 1});
  auto* button = SceneObject::CreateUI("ok", page)->AddComponent<engine::Button>();
  // The button points at the image and the label, its siblings. A copy has to point at its own
  // image and label, which the checks on targetGraphic and the persistent target confirm at the
  // end.
  button->set_targetGraphic(bar);
  button->onClick().AddPersistentCall(label, "set_text", engine::PersistentCallMode::Void);
  auto* runner = page->AddComponent<Probe>();
  // Marks the probe as run-time only, and the "scratch" child likewise. Both must be missing from
  // the written data and from the copies, which leaves three children: bar, text_des and ok.
  runner->SetDontSave(true);
  SceneObject::CreateUI("scratch", page)->SetDontSave(true);

  engine::Json data = engine::SceneData::Write(*page);
  EXPECT_EQ(data["components"].size(), 4u);  // rect transform, canvas, raycaster, group: not the run-time probe
  EXPECT_EQ(data["children"].size(), 3u);
  // rect transform, canvas renderer (added with the image), image
  EXPECT_EQ(data["children"][0]["components"][2]["sprite"].dump(), R"({"$asset":"ui/sprite_bar"})");

  auto* tmpl = engine::ObjectTemplate::Create(data, "page");
  // One copy goes through the data form and the other straight from the live page. The same checks
  // run on both, so a field kept by one route and lost by the other shows up here.
  for (SceneObject* copy : {engine::Instantiate(*tmpl), engine::Instantiate(*page)}) {
    SCOPED_TRACE(copy->Name());
    EXPECT_EQ(copy->Layer(), 5);
    auto* c = copy->GetComponent<Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->overrideSorting());
    EXPECT_EQ(c->sortingOrder(), 12);
    EXPECT_NE(copy->GetComponent<engine::GraphicRaycaster>(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<CanvasGroup>()->alpha(), 0.75f);
    EXPECT_EQ(copy->GetComponent<Probe>(), nullptr);
    auto* t = copy->GetTransform();
    ASSERT_EQ(t->ChildCount(), 3);
    auto* img = t->Find("bar")->GetSceneObject()->GetComponent<engine::Image>();
    // The sprite is compared by pointer: copies share the asset and do not duplicate it.
    EXPECT_EQ(img->sprite(), sprite);
    EXPECT_EQ(img->type(), engine::Image::Type::Filled);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.3f);
    EXPECT_EQ(img->canvas(), c);
    auto* txt = t->Find("text_des")->GetSceneObject()->GetComponent<engine::Text>();
    EXPECT_EQ(txt->text(), "loading");
    EXPECT_EQ(txt->fontSize(), 22);
    EXPECT_EQ(txt->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(txt->color().g, 0.0f);
    auto* btn = t->Find("ok")->GetSceneObject()->GetComponent<engine::Button>();
    EXPECT_EQ(btn->targetGraphic(), img);
    ASSERT_EQ(btn->onClick().GetPersistentEventCount(), 1);
    EXPECT_EQ(btn->onClick().GetPersistentTarget(0), txt);
  }
}

TEST_F(UISystemTest, ControlsClampAndNotifyOnChange) {
  auto* o = SceneObject::CreateUI("Controls");
  auto* slider = o->AddComponent<engine::Slider>();
  std::vector<float> seen;
  int key = 0;
  // The key's address identifies the listener. The same key can serve the toggle and the button
  // below, since each control has its own event.
  slider->onValueChanged().AddListener(engine::Delegate<void(float)>::Keyed(&key, [&](float v) { seen.push_back(v); }));
  slider->set_maxValue(10);
  slider->set_value(12);
  slider->set_value(12);
  slider->set_wholeNumbers(true);
  slider->set_value(3.4f);
  slider->SetValueWithoutNotify(5);
  // 12 is clamped to 10 and reported, the repeat changes nothing, and 3.4 rounds to 3 and is
  // reported. The silent set to 5 is absent here but does take effect, giving 5 / 10 = 0.5.
  EXPECT_EQ(seen, (std::vector<float>{10, 3}));
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);

  auto* bar = SceneObject::CreateUI("Bar")->AddComponent<engine::Scrollbar>();
  bar->set_size(1.5f);
  bar->set_value(-1);
  EXPECT_FLOAT_EQ(bar->size(), 1.0f);
  EXPECT_FLOAT_EQ(bar->value(), 0.0f);

  auto* toggle = SceneObject::CreateUI("Toggle")->AddComponent<engine::Toggle>();
  auto* check = SceneObject::CreateUI("Check")->AddComponent<engine::Image>();
  toggle->set_graphic(check);
  int flips = 0;
  toggle->onValueChanged().AddListener(engine::Delegate<void(bool)>::Keyed(&key, [&](bool) { ++flips; }));
  // The toggle starts on, so the first call is a change and the second is not. Turning it off also
  // hides the check mark by taking its alpha to 0.
  toggle->set_isOn(false);
  toggle->set_isOn(false);
  EXPECT_EQ(flips, 1);
  EXPECT_FLOAT_EQ(check->color().a, 0.0f);

  auto* button = SceneObject::CreateUI("Button")->AddComponent<engine::Button>();
  int clicks = 0;
  button->onClick().AddListener(engine::Delegate<void()>::Keyed(&key, [&] { ++clicks; }));
  button->Press();
  // A group on the button's own object is enough to block it, so the second press leaves the count
  // at 1.
  button->GetSceneObject()->AddComponent<CanvasGroup>()->set_interactable(false);
  button->Press();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UISystemTest, CamerasAndEventSystems) {
  // The first camera does not become the main one; that takes the camera on "Main Camera".
  // Disabling it leaves no main camera and does not promote the other, and it also drops out of
  // the list.
  auto* ui = SceneObject::Create("UICamera")->AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* main = SceneObject::Create("Main Camera")->AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), main);
  EXPECT_EQ(engine::Camera::allCamerasCount(), 2);
  main->SetEnabled(false);
  EXPECT_EQ(engine::Camera::main(), nullptr);
  EXPECT_EQ(engine::Camera::allCameras(), (std::vector<engine::Camera*>{ui}));
  engine::Screen::SetResolution(800, 400);
  EXPECT_FLOAT_EQ(ui->Aspect(), 2.0f);

  EXPECT_EQ(engine::EventSystem::current(), nullptr);
  auto* holder = SceneObject::Create("Input");
  // An inactive holder keeps its event system from being current, yet FindOrCreate must still find
  // it, or activating the holder later would leave two in the scene.
  holder->SetActive(false);
  auto* found = holder->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::FindOrCreate(), found);  // the one in the scene, not a second one
  holder->SetActive(true);
  EXPECT_EQ(engine::EventSystem::current(), found);
  // The old system has to be gone before the next call, so that FindOrCreate takes its other path
  // and builds an object with an input module.
  engine::DestroyImmediate(holder);
  auto* made = engine::EventSystem::FindOrCreate();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "EventSystem");
  EXPECT_NE(made->GetComponent<engine::StandaloneInputModule>(), nullptr);
  EXPECT_EQ(engine::EventSystem::current(), made);
}

TEST_F(UISystemTest, ShadersAndMaterials) {
  EXPECT_NE(engine::Shader::Find("UI/Default"), nullptr);
  EXPECT_EQ(engine::Shader::Find("Custom/Glow"), nullptr);
  auto* glow = engine::Shader::Register("Custom/Glow");
  EXPECT_EQ(engine::Shader::Find("Custom/Glow"), glow);
  auto* m = engine::Material::Create("Custom/Glow");
  m->EnableKeyword("GLOW_ON");
  // Enabling a keyword twice must list it once, as the copy's keyword list shows.
  m->EnableKeyword("GLOW_ON");
  m->SetFloat("_Power", 2.5f);
  m->set_color({0, 1, 0, 1});
  // The copy takes the shader, keywords, float and colour with it, while a property that was never
  // set is reported as absent.
  auto* copy = engine::Material::Copy(*m);
  EXPECT_EQ(copy->shader(), glow);
  EXPECT_EQ(copy->shaderKeywords(), (std::vector<std::string>{"GLOW_ON"}));
  EXPECT_FLOAT_EQ(copy->GetFloat("_Power"), 2.5f);
  EXPECT_FLOAT_EQ(copy->color().g, 1.0f);
  EXPECT_FALSE(copy->HasProperty("_Other"));
}

}  // namespace
