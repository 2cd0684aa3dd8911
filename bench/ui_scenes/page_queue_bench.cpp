// UI scene transitions: a to-page transition to a cached, warmed page (and the
// back step after it), the same with a page of 10 images and 10 texts beside
// the bare SetActive pair of that page, 1,000 queued transitions drained, and
// the stack update alone. Frames and heap allocations are reported per transition; the UI
// scene's and pages' log lines are off, as in a release setup.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/core_startup.h"
#include "logging/ulog/ulog_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text.h"
#include "ui/scenes/page_stack.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_types.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scene_types.h"
#include "ui/scenes/ui_scenes_types.h"

namespace {

using Tarn::Task::Promise;
constexpr float kDt = 1.0f / 60.0f;

// Pages are placed in the scene, so the loader is never asked.
struct NoLoader : UIPageManager::PageAssetLoader {
  Promise::Ptr LoadAsync(const std::string&) override { return Promise::Resolve(engine::Value()); }
  UIPage* Load(const std::string&) override { return nullptr; }
};

struct SceneBench {
  // `filled`: page "b" holds 10 images and 10 texts, each on its own child object.
  explicit SceneBench(bool filled = false) {
    engine::EngineConfig c;
    c.user_layers = {{8, "InvisibleUI"}};
    eng = std::make_unique<engine::Engine>(c);
    eng->Start();
    RegisterUIScenesTypes();
    RegisterUIPageTypes();
    for (const char* n : {"UIScene", "UIAssembly", "UIPage", "UIPageManager", "EventSystemManager"})
      ULogSystem::GetLogger(n).SetLogEnable(false);
    UIPageManager::RegisterLoader(std::make_shared<NoLoader>());
    auto* canvas = engine::SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* o = engine::SceneObject::CreateUI("Main", canvas);
    for (const char* p : {"a", "b"}) engine::SceneObject::CreateUI(p, o)->AddComponent<UIPage>();
    if (filled) {
      engine::SceneObject* page = o->GetTransform()->GetChild(1)->GetSceneObject();
      for (int i = 0; i < 10; ++i) {
        engine::SceneObject::CreateUI("image", page)->AddComponent<engine::Image>();
        engine::SceneObject::CreateUI("text", page)->AddComponent<engine::Text>()->set_text("label " + std::to_string(i));
      }
    }
    scene = o->AddComponent<UIScene>();
    scene->defaultUIPage = std::string(1, 'a');  // moved in: assigning the literal gives GCC 12 a false -Wrestrict
    Drain(scene->WaitInitializeEnd());
  }
  // Ticks until the promise settles; the frames it took.
  int Drain(const Promise::Ptr& p) {
    int frames = 0;
    while (p->state() == Promise::State::Pending) {
      eng->Tick(kDt);
      ++frames;
    }
    return frames;
  }
  static std::shared_ptr<PageTransitiveOptions> To(const std::string& page) {
    auto o = std::make_shared<PageTransitiveOptions>();
    o->toPageID = page;
    o->transitiveMode = PageTransitiveMode::Single;
    return o;
  }
  std::unique_ptr<engine::Engine> eng;
  UIScene* scene = nullptr;
};

// One iteration: to the cached, warmed page "b" and back to "a" (two transitions).
void BM_TransitionToCachedWarmedPage(benchmark::State& state) {
  CoreUtilities::RegisterCoreStartupHooks();
  SceneBench b;
  auto opts = SceneBench::To("b");
  double frames = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    frames += b.Drain(b.scene->ToPagePromise(opts));
    frames += b.Drain(b.scene->BackPromise());
    allocs += scope.Count();
  }
  const double n = static_cast<double>(state.iterations()) * 2;
  state.counters["frames_per_transition"] = frames / n;
  state.counters["allocs_per_transition"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_TransitionToCachedWarmedPage);

// One iteration: to the page of 10 images and texts and back (two transitions), each
// ticked until it settles, the frames' canvas passes included.
void BM_TransitionToPageOfTenImagesAndTexts(benchmark::State& state) {
  CoreUtilities::RegisterCoreStartupHooks();
  SceneBench b(true);
  auto opts = SceneBench::To("b");
  double frames = 0;
  for (auto _ : state) {
    frames += b.Drain(b.scene->ToPagePromise(opts));
    frames += b.Drain(b.scene->BackPromise());
  }
  state.counters["frames_per_pair"] = frames / static_cast<double>(state.iterations());
  state.counters["per_transition"] =
      benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransitionToPageOfTenImagesAndTexts)->Unit(benchmark::kMicrosecond);

// The floor of the row above: the same page shown and hidden by SetActive alone, with the
// same frames ticked (argument: frames per pair, as the transition pair takes).
void BM_SetActivePairOfTheSamePage(benchmark::State& state) {
  CoreUtilities::RegisterCoreStartupHooks();
  SceneBench b(true);
  engine::SceneObject* page = b.scene->GetPage("b")->GetSceneObject();
  const int frames = static_cast<int>(state.range(0));
  for (auto _ : state) {
    page->SetActive(true);
    for (int i = 0; i < frames / 2; ++i) b.eng->Tick(kDt);
    page->SetActive(false);
    for (int i = frames / 2; i < frames; ++i) b.eng->Tick(kDt);
  }
}
BENCHMARK(BM_SetActivePairOfTheSamePage)->Arg(0)->Arg(2)->ArgName("frames")->Unit(benchmark::kMicrosecond);

constexpr int kQueued = 1000;

// 1,000 transitions requested at once (alternating pages), drained frame by frame.
void BM_QueuedTransitionsDrained(benchmark::State& state) {
  CoreUtilities::RegisterCoreStartupHooks();
  SceneBench b;
  std::vector<std::shared_ptr<PageTransitiveOptions>> opts = {SceneBench::To("b"), SceneBench::To("a")};
  double frames = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    Promise::Ptr last;
    for (int i = 0; i < kQueued; ++i) last = b.scene->ToPagePromise(opts[static_cast<size_t>(i) % 2]);
    frames += b.Drain(last);
    allocs += scope.Count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frames"] = frames / n;
  state.counters["allocs_per_transition"] = static_cast<double>(allocs) / n / kQueued;
}
BENCHMARK(BM_QueuedTransitionsDrained)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StackPushAndBack(benchmark::State& state) {
  auto top = std::make_shared<UIScene::PageNode>("home");
  PageStackBackResult back;
  bench::AllocationScope scope;
  for (auto _ : state) {
    PageStack::Push(top, "shop", PageTransitiveMode::Group, 0, -1, nullptr);
    PageStack::Back(top, back);
  }
  state.counters["allocs_per_pair"] =
      static_cast<double>(scope.Count()) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_StackPushAndBack);

}  // namespace
