/*
 * Checks that engine events sent to an object reach all its behaviours, even when one of them
 * throws, and stop when the object is inactive. Two recorders on one object append a short word
 * per event to a string, so comparing the strings checks both delivery and order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/objects/behaviour_events.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::behaviour_events::Phase;

struct Recorder : engine::Behaviour {
  std::string seen;
  bool throws = false;
  void Note(const char* s) {
    // The event is written down before the throw, so a throwing recorder still ends up with the
    // full list.
    seen += s;
    seen += ";";
    if (throws) throw std::runtime_error("recorder broke");
  }
  void OnBecameVisible() override { Note("visible"); }
  void OnBecameInvisible() override { Note("invisible"); }
  void OnParticleSystemStopped() override { Note("stopped"); }
  // A question mark is added when the argument arrives as null, so a lost collision or collider
  // shows up in the string.
  void OnCollisionEnter(const std::shared_ptr<engine::Collision>& c) override { Note(c ? "hit" : "hit?"); }
  void OnCollisionStay2D(const std::shared_ptr<engine::Collision2D>&) override { Note("stay2d"); }
  void OnTriggerExit(engine::Collider* other) override { Note(other ? "left" : "left?"); }
  void OnTriggerEnter2D(engine::Collider2D*) override { Note("enter2d"); }
};

class BehaviourEventsTest : public engine::testing::EngineFixture {};

TEST_F(BehaviourEventsTest, EventsReachEveryBehaviourOfAnActiveObject) {
  auto* o = engine::SceneObject::Create("O");
  auto* first = o->AddComponent<Recorder>();
  auto* second = o->AddComponent<Recorder>();
  auto* other = engine::SceneObject::Create("Other")->AddComponent<engine::Collider>();
  first->throws = true;  // logged; the walk goes on
  AllowUnexpectedExceptions();
  engine::behaviour_events::BecameVisible(*o);
  engine::behaviour_events::BecameInvisible(*o);
  engine::behaviour_events::ParticleSystemStopped(*o);
  engine::behaviour_events::CollisionEvent(*o, Phase::Enter, std::make_shared<engine::Collision>());
  engine::behaviour_events::CollisionEvent2D(*o, Phase::Stay, std::make_shared<engine::Collision2D>());
  engine::behaviour_events::TriggerEvent(*o, Phase::Exit, other);
  engine::behaviour_events::TriggerEvent2D(*o, Phase::Enter, nullptr);
  EXPECT_EQ(second->seen, "visible;invisible;stopped;hit;stay2d;left;enter2d;");
  EXPECT_EQ(first->seen, second->seen);
  // One exception for each of the seven events above, since only `first` throws. It goes on
  // receiving events after it has thrown.
  EXPECT_EQ(CountLogs(engine::LogType::Exception, "recorder broke"), 7);

  o->SetActive(false);
  engine::behaviour_events::BecameVisible(*o);
  // The list is unchanged: no second "visible" was added while the object was inactive.
  EXPECT_EQ(second->seen, "visible;invisible;stopped;hit;stay2d;left;enter2d;");
}

}  // namespace
