/*
 * Gives lifecycle tests one shared, ordered log of callbacks, filled by probe components. A test
 * adds probes, sets hooks to act from inside a callback, then compares the log with the sequence
 * it expects.
 */
#pragma once
// A behaviour that records its callbacks as "tag.Callback" and runs optional hooks.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"

namespace engine_test {

// The static in an inline function is one vector for the whole program and outlives each test, so
// users must clear it themselves.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class Probe : public engine::Behaviour {
 public:
  using Hook = std::function<void(Probe*)>;
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}

  Hook on_awake, on_enable, on_start, on_update, on_late, on_disable, on_destroy, on_parent;
  bool record_updates = true;

  void Awake() override { Fire("Awake", on_awake); }
  void OnEnable() override { Fire("OnEnable", on_enable); }
  void Start() override { Fire("Start", on_start); }
  void Update() override {
    if (record_updates) Events().push_back(tag_ + ".Update");
    if (on_update) on_update(this);
  }
  void LateUpdate() override {
    // Leaves no event, so expected lists never mention LateUpdate; only the hook can observe it.
    if (on_late) on_late(this);
  }
  void OnDisable() override { Fire("OnDisable", on_disable); }
  void OnDestroy() override { Fire("OnDestroy", on_destroy); }
  void OnTransformParentChanged() override { Fire("ParentChanged", on_parent); }
  void OnApplicationPause(bool paused) override { Events().push_back(tag_ + (paused ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { Events().push_back(tag_ + ".Quit"); }

  const std::string& tag() const { return tag_; }

 private:
  void Fire(const char* what, const Hook& hook) {
    // Recorded before the hook runs, so events the hook triggers come after this one, and a
    // throwing hook still leaves its entry.
    Events().push_back(tag_ + "." + what);
    if (hook) hook(this);
  }
  std::string tag_;
};

}  // namespace engine_test
