#pragma once
// A fixture for the object-tween tests: frames of a chosen length and a
// recorder of the eased values a ValueTo action receives.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "tween/object/tween.h"
#include "tween/object/tween_actions.h"
#include "tween/object/tween_ext.h"
#include "tween/object/tween_runner.h"

namespace object_tween_test {

using namespace UAnimation;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

class ObjectTweenFixture : public engine::testing::EngineFixture {
 public:
  void Step(float dt) { Tick(1, dt); }

  // A tween on a new object whose ValueTo(0, 1) records every value it gets.
  std::shared_ptr<Tween> Recording(float seconds) {
    object = SceneObject::Create("Tweened");
    auto tween = Tween::Make(object);
    tween->Duration(seconds);
    TweenExt::ValueTo(*tween, 0.0f, 1.0f, [this](float v) { values.push_back(v); });
    return tween;
  }
  float Last() const { return values.empty() ? -1.0f : values.back(); }

  SceneObject* object = nullptr;
  std::vector<float> values;
};

}  // namespace object_tween_test
