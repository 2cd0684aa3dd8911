#include "net/ping/tarn_ping_behaviour.h"

#include <atomic>
#include <thread>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_manager.h"

namespace LB::Net {

namespace {

struct Runner {
  std::mutex mutex;
  std::vector<TarnPingBehaviour::CallbackTask> inbox;  // guarded by mutex
  std::vector<TarnPingBehaviour::CallbackTask> _taskes;  // main thread only
  std::atomic<std::thread::id> walking{};
  engine::Ref<TarnPingBehaviour> _go;
};

Runner& TheRunner() {
  static Runner runner;
  static const int reset = engine::RegisterReset([] {
    std::vector<TarnPingBehaviour::CallbackTask> dropped;
    {
      std::lock_guard lock(runner.mutex);
      dropped.swap(runner.inbox);
    }
    runner._taskes.clear();
    runner._go = nullptr;
  });
  (void)reset;
  return runner;
}

void Queue(std::function<void()> action, engine::Clock::TimePoint target) {
  if (!action) return;
  Runner& r = TheRunner();
  if (r.walking.load() == std::this_thread::get_id()) {
    r._taskes.push_back({std::move(action), target});
    return;
  }
  std::lock_guard lock(r.mutex);
  r.inbox.push_back({std::move(action), target});
}

}  // namespace

TarnPingBehaviour* TarnPingBehaviour::Get() {
  Runner& r = TheRunner();
  if (!r._go) {
    engine::SceneObject* object = engine::SceneObject::Create("TarnPingBehaviour");
    r._go = object->AddComponent<TarnPingBehaviour>();
    engine::DontDestroyOnLoad(object);
  }
  return r._go.Get();
}

void TarnPingBehaviour::Run(std::function<void()> action) {
  Queue(std::move(action), engine::Clock::TimePoint::min());
}

void TarnPingBehaviour::RunAfter(std::function<void()> action, float delay) {
  const auto offset = std::chrono::duration_cast<engine::Clock::TimePoint::duration>(
      std::chrono::duration<double>(static_cast<double>(delay)));
  Queue(std::move(action), engine::Clock::Now() + offset);
}

void TarnPingBehaviour::RegisterStartupHooks() {
  static const bool registered = [] {
    engine::RegisterStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { Get(); });
    return true;
  }();
  (void)registered;
}

size_t TarnPingBehaviour::PendingCount() {
  Runner& r = TheRunner();
  std::lock_guard lock(r.mutex);
  return r.inbox.size() + r._taskes.size();
}

void TarnPingBehaviour::Update() {
  Runner& r = TheRunner();
  {
    std::lock_guard lock(r.mutex);
    for (auto& task : r.inbox) r._taskes.push_back(std::move(task));
    r.inbox.clear();
  }
  if (r._taskes.empty()) return;
  r.walking.store(std::this_thread::get_id());
  const engine::Clock::TimePoint now = engine::Clock::Now();
  for (size_t i = 0; i < r._taskes.size();) {
    if (now < r._taskes[i].targetTime) {
      ++i;
      continue;
    }
    std::function<void()> callback = std::move(r._taskes[i].callback);
    r._taskes.erase(r._taskes.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      callback();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  r.walking.store(std::thread::id{});
}

}  // namespace LB::Net
