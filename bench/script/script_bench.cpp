// The Lua host per frame: one callback forwarded to 1,000 attached tables and
// 1,000 coroutine resumes (ns and allocations each), and the boot from the
// first frame to the first plugin's __main with a plugin bundle of 200
// scripts (ms, and the share spent binding the bind lists).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/support/alloc_counter.h"
#include "boot/xassets/bundle_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"
#include "platform/engine/objects/scene_object.h"
#include "script/lua_comp_behaviour.h"
#include "script/lua_coroutine.h"
#include "script/lua_manager.h"
#include "tools/packer/packer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Replaces an existing file. The temporary stream closes at the end of its statement, so the text
// has been handed to the file system on return.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A temporary directory tree plus an engine that can be started and stopped several times over it.
// The files outlive Stop() and go only with the World.
struct World {
  // The process id keeps two runs at the same time apart. Worlds in one process share the path, so
  // only one may exist at a time.
  std::string root = (fs::temp_directory_path() / ("script_bench_" + std::to_string(::getpid()))).string();
  engine::EngineConfig config;
  std::unique_ptr<engine::Engine> eng;

  World() {
    config.persistent_data_path = root + "/persistent";
    config.streaming_assets_path = root + "/streaming";
    config.resources_path = root + "/resources";
    for (const auto& p : {config.persistent_data_path, config.streaming_assets_path, config.resources_path})
      fs::create_directories(p);
    WriteText(config.resources_path + "/_InternalAssetBundleInfos.json", R"({"_assetGroupNamesList":["LuaPlugins"]})");
    // The boot benchmark's main.lua assigns plugins.core and its __main adds to mains, so both
    // globals have to exist before those run.
    WriteText(config.resources_path + "/LuaEnv/plugin.txt", "plugins = {}\nmains = 0\n");
  }
  void Start() {
    eng = std::make_unique<engine::Engine>(config);
    eng->Start();
  }
  // Runs a second time from the destructor after an explicit Stop(); eng is null by then and its
  // reset does nothing.
  void Stop() {
    Tarn::XAssets::ResetXAssetsState();
    eng.reset();
  }
  // Ticks until the VM reports itself ready, for at most 600 frames, which is 10 seconds of engine
  // time. Callers must check the result before using LuaManager::Instance().
  bool SetupVm() {
    LuaManager::Setup(nullptr);
    for (int i = 0; i < 600 && !LuaManager::isInited(); ++i) eng->Tick(1.0f / 60.0f);
    return LuaManager::isInited();
  }
  ~World() {
    Stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Per-item figures of a loop of `per_iteration` items: time and allocations per item.
void ReportPerItem(benchmark::State& state, uint64_t allocations, int per_iteration, const char* allocs, const char* ns) {
  // For example, 500 iterations of 1,000 items make 500,000 items; 1,000,000 allocations then
  // report 2 per item.
  const double items = static_cast<double>(state.iterations()) * per_iteration;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters[allocs] = static_cast<double>(allocations) / items;
  // A rate is items per second and kInvert flips it to seconds per item: 500,000 items in 0.05 s
  // give 1e-7, or 100 ns.
  state.counters[ns] = benchmark::Counter(items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One callback forwarded to 1,000 tables of one component: time and allocations per table call.
void BM_ForwardedCallbackTo1000Tables(benchmark::State& state) {
  World w;
  w.Start();
  if (!w.SetupVm()) {
    state.SkipWithError("no VM");
    return;
  }
  auto* comp = engine::SceneObject::Create("Holder")->AddComponent<LuaCompBehaviour>();
  luabind::LuaVm& vm = LuaManager::Instance()->svr()->Vm();
  vm.PushObject(comp);
  // Pops the pushed object, which leaves the Lua stack balanced and lets the script below reach
  // the component by name.
  lua_setglobal(vm.State(), "comp");
  vm.DoString(R"(
    calls = 0
    for i = 1, 1000 do
      comp:_AddLuaTable({ OnBecameVisible = function(self) calls = calls + 1 end })
    end)");
  comp->Forward(LuaCompBehaviour::kOnBecameVisible);  // warm: callback caches and the pooled list
  uint64_t allocations = 0;
  for (auto _ : state) {
    // A fresh scope for each iteration limits the sum to what the forward itself allocates.
    bench::AllocationScope scope;
    comp->Forward(LuaCompBehaviour::kOnBecameVisible);
    allocations += scope.Count();
  }
  ReportPerItem(state, allocations, 1000, "allocs_per_call", "s_per_call");
  w.Stop();
}
BENCHMARK(BM_ForwardedCallbackTo1000Tables)->Unit(benchmark::kMicrosecond);

// 1,000 coroutines resumed per frame in the late update (each scheduled for the next frame).
void BM_CoroutineResumes1000PerFrame(benchmark::State& state) {
  World w;
  w.Start();
  if (!w.SetupVm()) {
    state.SkipWithError("no VM");
    return;
  }
  auto* co = engine::SceneObject::Create("Co")->AddComponent<LuaCoroutine>();
  luabind::LuaVm& vm = LuaManager::Instance()->svr()->Vm();
  vm.DoString("resumed = 0 owner = { __luaResume = function(self, id) resumed = resumed + 1 end }");
  lua_getglobal(vm.State(), "owner");
  // Index -1 is the owner table just pushed, so the pop has to come after the binding.
  co->__BindLuaObject(vm.ToValue(-1));
  lua_pop(vm.State(), 1);
  const engine::Value none;
  // Scheduling is part of the measured frame: the time and allocations per resume include
  // ExecuteWhen and the engine's own tick, spread over 1,000 ids.
  auto frame = [&] {
    for (int id = 0; id < 1000; ++id) co->ExecuteWhen(none, id);
    w.eng->Tick(1.0f / 60.0f);
  };
  for (int i = 0; i < 3; ++i) frame();  // warm: the task pool and the lists reach their size
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    frame();
    allocations += scope.Count();
  }
  ReportPerItem(state, allocations, 1000, "allocs_per_resume", "s_per_resume");
  w.Stop();
}
BENCHMARK(BM_CoroutineResumes1000PerFrame)->Unit(benchmark::kMicrosecond);

// Boot (set-up, bundles, plugin environment, launch) to the first plugin's __main; the
// plugin bundle holds 200 scripts that main.lua requires.
void BM_BootToFirstMainWith200Scripts(benchmark::State& state) {
  World w;
  const std::string src = w.root + "/src";
  WriteText(src + "/core/bundle.json",
            R"({"assetbundleName":"core","groupName":"LuaPlugins","pathPrefix":"Assets/LuaPlugins/core"})");
  std::string main = "local sum = 0\n";
  for (int i = 1; i < 200; ++i) {
    WriteText(src + "/core/mods/m" + std::to_string(i) + ".lua.txt",
              "local M = {}\nfunction M.value() return " + std::to_string(i) + " end\nreturn M\n");
    main += "sum = sum + require('plug://core/mods.m" + std::to_string(i) + "').value()\n";
  }
  // Comes after the requires in the script text, so __main is defined only once all the modules
  // have loaded.
  main += "plugins.core = { __main = function() mains = mains + 1 end }\n";
  WriteText(src + "/core/main.lua.txt", main);
  // Packed once before the loop; each iteration boots from the same output in the streaming
  // directory.
  tarn::packer::Pack({src, w.config.streaming_assets_path, nullptr});

  double binding_seconds = 0, total_seconds = 0;
  for (auto _ : state) {
    w.Start();
    auto options = std::make_shared<LuaManager::LuaManagerBootOptions>();
    options->launchPlugin = "core";
    const auto t0 = Clock::now();
    engine::RoutineHandle boot = LuaManager::Boot(options);
    // Starting at t0 makes the binding time zero for a boot that never reaches the ready state.
    auto bound = t0;
    bool seen_inited = false;
    for (int i = 0; i < 2000 && boot.IsRunning(); ++i) {
      w.eng->Tick(1.0f / 60.0f);
      // Takes the time after the first tick that leaves the VM ready, so the split is only as fine
      // as one tick.
      if (!seen_inited && LuaManager::isInited()) {
        seen_inited = true;
        bound = Clock::now();
      }
    }
    const auto t1 = Clock::now();
    if (boot.IsRunning()) state.SkipWithError("boot did not finish");
    // With manual time only this span counts, which leaves engine start and stop out of the
    // result.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    binding_seconds += std::chrono::duration<double>(bound - t0).count();
    total_seconds += std::chrono::duration<double>(t1 - t0).count();
    w.Stop();
  }
  // A ratio of sums over all iterations, not a mean of ratios: 200 ms of binding in 800 ms of boot
  // gives 0.25.
  state.counters["binding_share"] = total_seconds > 0 ? binding_seconds / total_seconds : 0;
}
BENCHMARK(BM_BootToFirstMainWith200Scripts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

