// The visibility tree and pages: hiding and showing a tree of 1,000 nodes at
// depth 8, and a show/hide pair of a warmed page. Each reports heap
// allocations per operation, counted apart from the timing loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/core_startup.h"
#include "logging/ulog/ulog_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "ui/scenes/ui_assembly.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_scenes_types.h"
#include "ui/scenes/ui_visiblity.h"

namespace {

using Mode = UDesign::UIVisiblity::VisibleControlMode;
constexpr float kDt = 1.0f / 60.0f;

template <class Base>
struct Configured : Base {
  Configured(Mode mode, bool defaultVisible) {
    this->_visibleCtrlMode = mode;
    this->_defaultVisible = defaultVisible;
  }
};

engine::EngineConfig Config() {
  engine::EngineConfig c;
  c.user_layers = {{8, "InvisibleUI"}};
  return c;
}

// A root node with 125 chains of 8 nodes below it: 1,001 nodes, the deepest at depth 8.
UDesign::UIVisiblity* MakeTree(Mode mode) {
  using Node = Configured<UDesign::UIVisiblity>;
  auto* root = engine::SceneObject::CreateUI("root")->AddComponent<Node>(mode, true);
  for (int chain = 0; chain < 125; ++chain) {
    engine::SceneObject* parent = root->GetSceneObject();
    for (int depth = 1; depth <= 8; ++depth) parent = engine::SceneObject::CreateUI("n", parent)->AddComponent<Node>(mode, true)->GetSceneObject();
  }
  return root;
}

// One iteration hides the whole tree and shows it again (two toggles).
void BM_VisibilityToggle1000(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  engine::Engine eng{Config()};
  eng.Start();
  RegisterUIScenesTypes();
  int reports = 0;
  UDesign::UIVisiblity* root = MakeTree(mode);
  for (auto* n : root->GetSceneObject()->GetComponentsInChildren<UDesign::UIVisiblity>(true))
    n->set_onVisibleChangeInHierarchy([&reports](bool) { ++reports; });
  root->set_visible(false);
  root->set_visible(true);
  {
    constexpr int kPairs = 20;
    bench::AllocationScope allocs;
    for (int i = 0; i < kPairs; ++i) {
      root->set_visible(false);
      root->set_visible(true);
    }
    state.counters["allocs_per_toggle"] = static_cast<double>(allocs.Count()) / (2 * kPairs);
  }
  for (auto _ : state) {
    root->set_visible(false);
    root->set_visible(true);
  }
  benchmark::DoNotOptimize(reports);
  // Seconds per toggle (printed in the benchmark's time unit scale as a rate's inverse).
  state.counters["per_toggle"] =
      benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VisibilityToggle1000)
    ->Arg(static_cast<int>(Mode::TransformScale))
    ->Arg(static_cast<int>(Mode::Canvas))
    ->ArgName("mode")
    ->Unit(benchmark::kMicrosecond);

// A warmed page (default mode: its object is deactivated to hide) with a run-time
// listener and a visible child assembly; one iteration shows and hides it.
// Argument: whether the assemblies' logger writes its "OnVisibleChanged" lines
// (on without a logging configuration; a release configuration turns it off).
void BM_WarmedPageShowHide(benchmark::State& state) {
  engine::Engine eng{Config()};
  CoreUtilities::RegisterCoreStartupHooks();
  eng.Start();
  RegisterUIScenesTypes();
  ULogSystem::GetLogger("UIAssembly").SetLogEnable(state.range(0) != 0);
  auto* canvas = engine::SceneObject::CreateUI("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* page = engine::SceneObject::CreateUI("page", canvas)->AddComponent<UIPage>();
  engine::SceneObject::CreateUI("child", page->GetSceneObject())
      ->AddComponent<Configured<UIAssembly>>(Mode::GameObjectActive, true);
  int shows = 0;
  page->On(UIAssembly::UIEventType::OnShow,
           UIAssembly::Listener::Keyed(&shows, 0, [&shows](const UIAssembly::Options&) { ++shows; }));
  auto warm = page->WarmAsync();
  for (int i = 0; i < 3 && warm->state() == Tarn::Task::Promise::State::Pending; ++i) eng.Tick(kDt);
  if (!page->isWarmed()) state.SkipWithError("the page did not warm");
  page->Show();
  page->Hide();
  eng.Tick(kDt);
  {
    constexpr int kPairs = 50;
    bench::AllocationScope allocs;
    for (int i = 0; i < kPairs; ++i) {
      page->Show();
      page->Hide();
    }
    state.counters["allocs_per_pair"] = static_cast<double>(allocs.Count()) / kPairs;
  }
  for (auto _ : state) {
    page->Show();
    page->Hide();
  }
  benchmark::DoNotOptimize(shows);
}
BENCHMARK(BM_WarmedPageShowHide)->Arg(0)->Arg(1)->ArgName("log")->Unit(benchmark::kNanosecond);

}  // namespace
