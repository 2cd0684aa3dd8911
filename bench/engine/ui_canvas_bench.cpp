// The UI canvas pass over a canvas of 1,000 images and 200 texts: nothing
// dirty, one text changed, every graphic dirty; a raycast over 1,000 graphics;
// heap allocations per steady frame. The rich-text component: laying out a
// wrapped text with colours, links and space, its mesh in the canvas pass,
// and the link under a point.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/engine/app/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/text_generator.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kImages = 1000;
constexpr int kTexts = 200;

struct Scene {
  engine::Engine eng{engine::EngineConfig()};
  std::vector<engine::Image*> images;
  std::vector<engine::Text*> texts;
  engine::GraphicRaycaster* raycaster = nullptr;

  Scene() {
    eng.Start();
    engine::Screen::SetResolution(1920, 1080);
    auto* root = engine::SceneObject::CreateUI("Canvas");
    root->AddComponent<engine::Canvas>();
    raycaster = root->AddComponent<engine::GraphicRaycaster>();
    auto* font = engine::Font::Create("Sans");
    for (int i = 0; i < kImages; ++i) {
      auto* o = engine::SceneObject::CreateUI("Image", root);
      o->GetRectTransform()->SetSizeDelta({40, 40});
      o->GetRectTransform()->SetAnchoredPosition({static_cast<float>(i % 40) * 10.0f, static_cast<float>(i / 40)});
      images.push_back(o->AddComponent<engine::Image>());
    }
    for (int i = 0; i < kTexts; ++i) {
      auto* o = engine::SceneObject::CreateUI("Text", root);
      o->GetRectTransform()->SetSizeDelta({200, 40});
      auto* t = o->AddComponent<engine::Text>();
      t->set_font(font);
      t->set_text("Label number " + std::to_string(i));
      texts.push_back(t);
    }
    for (int i = 0; i < 3; ++i) eng.Tick(kDt);  // meshes built, buffers grown
  }
};

double SteadyAllocations(engine::Engine& eng) {
  constexpr int kFrames = 100;
  bench::AllocationScope allocs;
  for (int i = 0; i < kFrames; ++i) eng.Tick(kDt);
  return static_cast<double>(allocs.Count()) / kFrames;
}

// The canvas pass with nothing dirty.
void BM_CanvasPassNothingDirty(benchmark::State& state) {
  Scene s;
  state.counters["allocs_per_frame"] = SteadyAllocations(s.eng);
  for (auto _ : state) engine::Canvas::ForceUpdateCanvases();
}
BENCHMARK(BM_CanvasPassNothingDirty)->Unit(benchmark::kMicrosecond);

// A whole engine frame over the same canvas (the pass plus the frame's other phases).
void BM_FrameNothingDirty(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.eng.Tick(kDt);
}
BENCHMARK(BM_FrameNothingDirty)->Unit(benchmark::kMicrosecond);

// One text changes per frame.
void BM_CanvasPassOneText(benchmark::State& state) {
  Scene s;
  int n = 0;
  std::string a = "Changed label A", b = "Changed label B";
  for (auto _ : state) {
    s.texts[0]->set_text((++n & 1) ? a : b);
    engine::Canvas::ForceUpdateCanvases();
  }
}
BENCHMARK(BM_CanvasPassOneText)->Unit(benchmark::kMicrosecond);

// Every graphic dirty each frame.
void BM_CanvasPassAllDirty(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    for (auto* i : s.images) i->SetVerticesDirty();
    for (auto* t : s.texts) t->SetVerticesDirty();
    engine::Canvas::ForceUpdateCanvases();
  }
  state.counters["per_graphic"] = benchmark::Counter(static_cast<double>(kImages + kTexts),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasPassAllDirty)->Unit(benchmark::kMicrosecond);

// One raycast at a point over the canvas's graphics.
void BM_Raycast(benchmark::State& state) {
  Scene s;
  engine::PointerEventData data;
  data.position = {960.0f + 100.0f, 540.0f + 10.0f};
  std::vector<engine::RaycastResult> results;
  for (auto _ : state) {
    results.clear();
    s.raycaster->Raycast(data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits"] = static_cast<double>(results.size());
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// A canvas with one rich text of about 200 characters over six lines.
struct RichScene {
  engine::Engine eng{engine::EngineConfig()};
  engine::RichText* text = nullptr;
  std::string a, b;

  RichScene() {
    eng.Start();
    engine::Screen::SetResolution(1920, 1080);
    auto* root = engine::SceneObject::CreateUI("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* o = engine::SceneObject::CreateUI("Rich", root);
    o->GetRectTransform()->SetSizeDelta({400, 200});
    text = o->AddComponent<engine::RichText>();
    text->set_font(engine::Font::Create("Sans"));
    text->set_fontSize(16);
    for (int i = 0; i < 8; ++i) {
      a += "Gold <color=#FFD700>x";
      a += std::to_string(i);
      a += "</color> and <link=item:";
      a += std::to_string(i);
      a += ">the item</link><space=8> ";
    }
    b = a;
    b += "!";
    text->set_text(a);
    for (int i = 0; i < 3; ++i) eng.Tick(kDt);
  }
};

// Laying the text out again (text info only, no mesh).
void BM_RichTextLayout(benchmark::State& state) {
  RichScene s;
  int n = 0;
  for (auto _ : state) {
    s.text->set_text((++n & 1) ? s.b : s.a);
    benchmark::DoNotOptimize(s.text->textInfo().get());
  }
  {
    bench::AllocationScope allocs;
    constexpr int kRounds = 100;
    for (int i = 0; i < kRounds; ++i) {
      s.text->set_text((++n & 1) ? s.b : s.a);
      benchmark::DoNotOptimize(s.text->textInfo().get());
    }
    state.counters["allocs_per_layout"] = static_cast<double>(allocs.Count()) / kRounds;
  }
  state.counters["characters"] = static_cast<double>(s.text->textInfo()->characterCount());
}
BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMicrosecond);

// The text changed each frame: layout and mesh in the canvas pass.
void BM_RichTextCanvasPass(benchmark::State& state) {
  RichScene s;
  int n = 0;
  for (auto _ : state) {
    s.text->set_text((++n & 1) ? s.b : s.a);
    engine::Canvas::ForceUpdateCanvases();
  }
}
BENCHMARK(BM_RichTextCanvasPass)->Unit(benchmark::kMicrosecond);

// The link under a point (the text unchanged).
void BM_RichTextFindIntersectingLink(benchmark::State& state) {
  RichScene s;
  const engine::TextInfo& info = *s.text->textInfo();
  const engine::TextCharacterInfo& last = info.characterInfo[static_cast<size_t>(
      info.linkInfo.back().linkTextFirstCharacterIndex)];
  const engine::Vector3 w = s.text->rectTransform()->TransformPoint(
      {last.bottomLeft.x + 1.0f, last.baseLine + 1.0f, 0.0f});
  int found = -1;
  for (auto _ : state) {
    found = engine::RichTextUtility::FindIntersectingLink(s.text, {w.x, w.y}, nullptr);
    benchmark::DoNotOptimize(found);
  }
  state.counters["link"] = found;
}
BENCHMARK(BM_RichTextFindIntersectingLink)->Unit(benchmark::kNanosecond);

// The same raycast after one image moved (its cached placement is stale).
void BM_RaycastAfterMove(benchmark::State& state) {
  Scene s;
  engine::PointerEventData data;
  data.position = {960.0f + 100.0f, 540.0f + 10.0f};
  std::vector<engine::RaycastResult> results;
  engine::RectTransform* moved = s.images[500]->rectTransform();
  int n = 0;
  for (auto _ : state) {
    moved->SetAnchoredPosition({static_cast<float>(++n & 7), 12.0f});
    results.clear();
    s.raycaster->Raycast(data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits"] = static_cast<double>(results.size());
}
BENCHMARK(BM_RaycastAfterMove)->Unit(benchmark::kMicrosecond);

// The same raycast after a sibling moved (the draw order is stale).
void BM_RaycastAfterReorder(benchmark::State& state) {
  Scene s;
  engine::PointerEventData data;
  data.position = {960.0f + 100.0f, 540.0f + 10.0f};
  std::vector<engine::RaycastResult> results;
  engine::Transform* moved = s.images[500]->GetTransform();
  int n = 0;
  for (auto _ : state) {
    moved->SetSiblingIndex((++n & 1) ? 0 : 500);
    results.clear();
    s.raycaster->Raycast(data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits"] = static_cast<double>(results.size());
}
BENCHMARK(BM_RaycastAfterReorder)->Unit(benchmark::kMicrosecond);

// 1,200 images nested in rows of 40 under scaled, rotated panels, over a
// rotated canvas child: deeper chains, and no axis-aligned shortcut for half.
void BM_RaycastNested(benchmark::State& state) {
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  engine::Screen::SetResolution(1920, 1080);
  auto* root = engine::SceneObject::CreateUI("Canvas");
  root->AddComponent<engine::Canvas>();
  auto* raycaster = root->AddComponent<engine::GraphicRaycaster>();
  for (int row = 0; row < 30; ++row) {
    auto* panel = engine::SceneObject::CreateUI("Panel", root);
    panel->GetRectTransform()->SetSizeDelta({800, 40});
    panel->GetRectTransform()->SetAnchoredPosition({0.0f, static_cast<float>(row) * 2.0f});
    if (row & 1) panel->GetTransform()->SetLocalEulerAngles({0.0f, 0.0f, 3.0f});
    auto* inner = engine::SceneObject::CreateUI("Inner", panel);
    inner->GetTransform()->SetLocalScale({1.5f, 1.5f, 1.0f});
    for (int i = 0; i < 40; ++i) {
      auto* o = engine::SceneObject::CreateUI("Image", inner);
      o->GetRectTransform()->SetSizeDelta({40, 40});
      o->GetRectTransform()->SetAnchoredPosition({static_cast<float>(i) * 6.0f, 0.0f});
      o->AddComponent<engine::Image>();
    }
  }
  for (int i = 0; i < 3; ++i) eng.Tick(kDt);
  engine::PointerEventData data;
  data.position = {960.0f + 100.0f, 540.0f + 10.0f};
  std::vector<engine::RaycastResult> results;
  for (auto _ : state) {
    results.clear();
    raycaster->Raycast(data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits"] = static_cast<double>(results.size());
}
BENCHMARK(BM_RaycastNested)->Unit(benchmark::kMicrosecond);

}  // namespace
