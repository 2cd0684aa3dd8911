// Lifecycle order, deferred destruction, Ref and the per-frame passes.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/time/time.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/tests/lifecycle_probe.h"

namespace {

using engine::Behaviour;
using engine::LogType;
using engine::Ref;
using engine::SceneObject;
using engine_test::Events;
using engine_test::Probe;
using Strings = std::vector<std::string>;

class LifecycleTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The log is a program-wide static, so events left by an earlier test would otherwise show up
    // in this one.
    Events().clear();
  }

 public:
  // Objects used by the table: P with child C, each with one probe.
  SceneObject* p = nullptr;
  // These members are public because the table's lambdas reach them through a LifecycleTest&, and
  // C++ denies a derived test class protected access through a reference to its base.
  SceneObject* c = nullptr;
  Probe* pp = nullptr;
  Probe* cp = nullptr;
  // Leaves both probes awake, enabled, started and updated once, so a case built on it sees no
  // first-time callbacks in its own events.
  void MakePair() {
    p = SceneObject::Create("P");
    c = SceneObject::Create("C", p);
    pp = p->AddComponent<Probe>("p");
    cp = c->AddComponent<Probe>("c");
    Tick();  // Start and one Update
  }
};

// One scenario: setup runs unrecorded, then act runs and its events must equal expected, in order
// and with nothing extra.
struct OrderCase {
  const char* name;
  std::function<void(LifecycleTest&)> setup;
  std::function<void(LifecycleTest&)> act;
  Strings expected;
};

TEST_F(LifecycleTest, OrderTable) {
  const std::vector<OrderCase> cases = {
      {"create active: Awake and OnEnable inside AddComponent, Start before the first Update",
       [](LifecycleTest&) {},
       [](LifecycleTest& t) {
         SceneObject::Create("A")->AddComponent<Probe>("a");
         // A marker in the same log shows which callbacks ran inside AddComponent and which had to
         // wait for the frame.
         Events().push_back("--tick");
         t.Tick();
       },
       {"a.Awake", "a.OnEnable", "--tick", "a.Start", "a.Update"}},
      {"create inactive then activate: nothing until active, parent before child",
       [](LifecycleTest& t) {
         t.p = SceneObject::Create("P");
         // Has to come before AddComponent; on an active object Awake and OnEnable would run at
         // once, during setup.
         t.p->SetActive(false);
         t.c = SceneObject::Create("C", t.p);
         t.pp = t.p->AddComponent<Probe>("p");
         t.cp = t.c->AddComponent<Probe>("c");
       },
       [](LifecycleTest& t) { t.p->SetActive(true); },
       {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}},
      {"deactivate a parent: OnDisable parent first, no Update afterwards",
       [](LifecycleTest& t) { t.MakePair(); },
       [](LifecycleTest& t) {
         t.p->SetActive(false);
         t.Tick();
       },
       {"p.OnDisable", "c.OnDisable"}},
      {"reactivate a parent: OnEnable again, no second Awake or Start",
       [](LifecycleTest& t) {
         t.MakePair();
         t.p->SetActive(false);
       },
       [](LifecycleTest& t) {
         t.p->SetActive(true);
         t.Tick();
       },
       {"p.OnEnable", "c.OnEnable", "p.Update", "c.Update"}},
      {"destroy a subtree: deferred to the end of the frame, all OnDisable before OnDestroy",
       [](LifecycleTest& t) { t.MakePair(); },
       [](LifecycleTest& t) {
         // Only queues the object: both probes still get this frame's Update, and the teardown
         // callbacks come at the end of the Tick.
         engine::Destroy(t.p);
         Events().push_back("--queued");
         t.Tick();
       },
       {"--queued", "p.Update", "c.Update", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
      {"an Awake that deactivates its own object skips OnEnable (and the later siblings wait)",
       [](LifecycleTest& t) {
         t.p = SceneObject::Create("P");
         t.p->SetActive(false);
         t.pp = t.p->AddComponent<Probe>("a");
         // The object goes inactive while its activation is still under way. The probe "a" then
         // gets no OnEnable, "b" is not even awoken, and the Tick that follows adds nothing.
         t.pp->on_awake = [](Probe* self) { self->GetSceneObject()->SetActive(false); };
         t.p->AddComponent<Probe>("b");
       },
       [](LifecycleTest& t) {
         t.p->SetActive(true);
         t.Tick();
       },
       {"a.Awake"}},
      {"a disabled behaviour awakes but waits for SetEnabled(true) to enable and start",
       [](LifecycleTest&) {},
       [](LifecycleTest& t) {
         auto* o = SceneObject::Create("A");
         // Keeping the object inactive leaves time to clear the enabled flag; added to an active
         // object, the probe would get OnEnable before SetEnabled(false) could run.
         o->SetActive(false);
         auto* a = o->AddComponent<Probe>("a");
         a->SetEnabled(false);
         o->SetActive(true);
         t.Tick();
         Events().push_back("--enable");
         a->SetEnabled(true);
         t.Tick();
       },
       {"a.Awake", "--enable", "a.OnEnable", "a.Start", "a.Update"}},
      {"destroying a never-active object calls neither OnDisable nor OnDestroy",
       [](LifecycleTest& t) {
         t.p = SceneObject::Create("P");
         t.p->SetActive(false);
         t.p->AddComponent<Probe>("p");
       },
       [](LifecycleTest& t) { engine::DestroyImmediate(t.p); },
       {}},
      {"destroying one component leaves the object and its other components",
       [](LifecycleTest& t) {
         t.MakePair();
         // The Tick that flushes the queue would also log p.Update and c.Update; switching them
         // off leaves just the teardown events.
         t.pp->record_updates = false;
         t.cp->record_updates = false;
       },
       [](LifecycleTest& t) {
         engine::Destroy(t.cp);
         t.Tick();
         EXPECT_TRUE(t.c->IsAlive());
         EXPECT_EQ(t.c->GetComponent<Probe>(), nullptr);
       },
       {"c.OnDisable", "c.OnDestroy"}},
      {"a component whose OnDisable destroys its object: each callback once",
       [](LifecycleTest& t) {
         t.p = SceneObject::Create("P");
         t.pp = t.p->AddComponent<Probe>("a");
         t.p->AddComponent<Probe>("b");
         // Destroying the component re-enters destruction for the whole object. The inner call
         // disables "b" and destroys both, and the outer call must then not repeat a.OnDestroy.
         t.pp->on_disable = [](Probe* self) { engine::DestroyImmediate(self->GetSceneObject()); };
       },
       [](LifecycleTest& t) { engine::DestroyImmediate(t.pp); },
       {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
      {"a component whose OnDestroy destroys its object: each callback once",
       [](LifecycleTest& t) {
         t.p = SceneObject::Create("P");
         t.pp = t.p->AddComponent<Probe>("a");
         t.p->AddComponent<Probe>("b");
         // Here "a" has already been disabled and is in its OnDestroy when the object goes, so
         // only "b" still has its two callbacks to run.
         t.pp->on_destroy = [](Probe* self) { engine::DestroyImmediate(self->GetSceneObject()); };
       },
       [](LifecycleTest& t) { engine::DestroyImmediate(t.pp); },
       {"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    tc.setup(*this);
    // Drops what setup recorded, so expected lists hold only the events of act.
    Events().clear();
    tc.act(*this);
    EXPECT_EQ(Events(), tc.expected);
    // Clean slate for the next case.
    for (SceneObject* r : engine::SceneManager::GetActiveScene().GetRootObjects()) engine::DestroyImmediate(r);
    // Destroying the leftover roots fires OnDisable and OnDestroy on live probes, so the log is
    // cleared again after it.
    Events().clear();
  }
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsObjectSkipsOnEnableUntilReactivated) {
  // A fresh object whose first behaviour deactivates it in Awake.
  auto* x = SceneObject::Create("X");
  x->SetActive(false);
  auto* first = x->AddComponent<Probe>("first");
  first->on_awake = [](Probe* self) { self->GetSceneObject()->SetActive(false); };
  x->AddComponent<Probe>("second");
  x->SetActive(true);
  EXPECT_EQ(Events(), (Strings{"first.Awake"}));
  EXPECT_FALSE(x->ActiveSelf());
  Events().clear();
  first->on_awake = nullptr;
  x->SetActive(true);
  // Awake runs once per component: "first" had its Awake before the object went inactive and
  // resumes at OnEnable, while "second" was never reached and starts from Awake.
  EXPECT_EQ(Events(), (Strings{"first.OnEnable", "second.Awake", "second.OnEnable"}));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsTheObjectAliveUntilTheFlush) {
  auto* o = SceneObject::Create("A");
  auto* probe = o->AddComponent<Probe>("a");
  Ref<SceneObject> ref(o);
  Ref<Probe> pref(probe);
  bool alive_in_late_update = false;
  probe->on_update = [&](Probe* self) { engine::Destroy(self->GetSceneObject()); };
  // LateUpdate follows the Update that asked for the destruction, so both Refs must still test
  // true here; they turn false only after the flush at the end of Tick.
  probe->on_late = [&](Probe*) { alive_in_late_update = ref && pref; };
  Tick();
  EXPECT_TRUE(alive_in_late_update);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_TRUE(ref == nullptr);
  // A dead Ref compares equal to nullptr, yet using it throws instead of reaching freed memory.
  EXPECT_THROW((void)ref->Name(), engine::MissingReferenceError);
  EXPECT_EQ(SceneObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateInsideOwnUpdateIsSafe) {
  auto* o = SceneObject::Create("A");
  auto* probe = o->AddComponent<Probe>("a");
  auto* other = SceneObject::Create("B")->AddComponent<Probe>("b");
  Ref<SceneObject> ref(o);
  probe->on_update = [](Probe* self) {
    engine::DestroyImmediate(self->GetSceneObject());
    // Still safe to touch: freed at the end of the frame.
    EXPECT_FALSE(self->IsAlive());
  };
  Events().clear();
  Tick();
  EXPECT_FALSE(ref);
  // Both Starts come before the first Update. The teardown of "a" is nested inside its own Update,
  // so it lands before b.Update.
  EXPECT_EQ(Events(), (Strings{"a.Start", "b.Start", "a.Update", "a.OnDisable", "a.OnDestroy", "b.Update"}));
  (void)other;
}

TEST_F(LifecycleTest, DelayedDestroyFollowsScaledTime) {
  auto* o = SceneObject::Create("A");
  Ref<SceneObject> ref(o);
  engine::Destroy(o, 0.5f);
  // Four steps make 0.4 s, short of the 0.5 s delay; two more make 0.6 s, past it. The sum is not
  // checked near 0.5, where float rounding could decide the result.
  Tick(4, 0.1f);
  EXPECT_TRUE(ref);
  Tick(2, 0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
  auto* o = SceneObject::Create("A");
  auto* a = o->AddComponent<Probe>("a");
  a->on_update = [](Probe* self) {
    // The hook runs on each Update, so without the frame check every frame would add another
    // "late" probe.
    if (engine::Time::frameCount() == 1) self->GetSceneObject()->AddComponent<Probe>("late");
  };
  Events().clear();
  Tick(2);
  // Awake and OnEnable run inside AddComponent, but Start and the first Update wait, even though
  // the frame's update pass is still running when the probe is added.
  EXPECT_EQ(Events(), (Strings{"a.Start", "a.Update", "late.Awake", "late.OnEnable",  // frame 1
                               "late.Start", "a.Update", "late.Update"}));              // frame 2
}

TEST_F(LifecycleTest, DestroyingALaterBehaviourDuringUpdateStillLetsItRunThisFrame) {
  auto* a = SceneObject::Create("A")->AddComponent<Probe>("a");
  auto* b = SceneObject::Create("B")->AddComponent<Probe>("b");
  auto* c = SceneObject::Create("C")->AddComponent<Probe>("c");
  // Gets the Start calls out of the way, so the next frame holds only updates and teardown.
  Tick();
  // The flag lives in the lambda's own copy, hence mutable. A second run would use b and c after
  // their objects have been destroyed.
  a->on_update = [b, c, done = false](Probe*) mutable {
    if (done) return;
    done = true;
    engine::Destroy(b->GetSceneObject());          // deferred: still updates
    engine::DestroyImmediate(c->GetSceneObject());  // gone now: skipped
  };
  Events().clear();
  Tick();
  // The immediate teardown of "c" is nested in a.Update and costs it its own Update; "b" is only
  // queued, so it updates first and is torn down at the end of the frame.
  EXPECT_EQ(Events(), (Strings{"a.Update", "c.OnDisable", "c.OnDestroy", "b.Update", "b.OnDisable", "b.OnDestroy"}));
  Events().clear();
  Tick();
  EXPECT_EQ(Events(), (Strings{"a.Update"}));
}

TEST_F(LifecycleTest, ExceptionsFromCallbacksAreLoggedAndTheFrameGoesOn) {
  auto* a = SceneObject::Create("A")->AddComponent<Probe>("a");
  auto* b = SceneObject::Create("B")->AddComponent<Probe>("b");
  a->on_update = [](Probe*) { throw std::runtime_error("update failed"); };
  // Throws from Start, and b.Update is still expected in the same frame: a failed Start does not
  // hold back the component's updates.
  b->on_start = [](Probe*) { throw engine::InvalidOperationError("start failed"); };
  Events().clear();
  Tick();
  EXPECT_EQ(Events(), (Strings{"a.Start", "b.Start", "a.Update", "b.Update"}));
  ExpectLog(LogType::Exception, "update failed");
  // Engine errors are logged with a type name in front of the message, while the plain
  // std::runtime_error above is matched by its message alone.
  ExpectLog(LogType::Exception, "System.InvalidOperationException: start failed");
}

TEST_F(LifecycleTest, AddComponentOnAnInactiveObjectDefersAwake) {
  auto* o = SceneObject::Create("A");
  o->SetActive(false);
  auto* a = o->AddComponent<Probe>("a");
  // While the object is inactive neither AddComponent nor a whole frame moves the probe on.
  // Activation runs Awake on the spot, but Start needs one more Tick.
  EXPECT_FALSE(a->Awoken());
  Tick();
  EXPECT_FALSE(a->Started());
  o->SetActive(true);
  EXPECT_TRUE(a->Awoken());
  Tick();
  EXPECT_TRUE(a->Started());
}

TEST_F(LifecycleTest, DisableDuringOnEnableIsBalanced) {
  auto* o = SceneObject::Create("A");
  o->SetActive(false);
  auto* a = o->AddComponent<Probe>("a");
  // Disabling from inside OnEnable runs OnDisable at once, so the two stay paired. Since the probe
  // ends up disabled, the next Tick brings neither Start nor Update.
  a->on_enable = [](Probe* self) { self->SetEnabled(false); };
  Events().clear();
  o->SetActive(true);
  EXPECT_EQ(Events(), (Strings{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  Events().clear();
  Tick();
  EXPECT_EQ(Events(), Strings{});
}

TEST_F(LifecycleTest, ShutdownDestroysEverything) {
  // No Tick follows, so Start has not run when the engine shuts down; OnDisable and OnDestroy are
  // still due because the probe was awoken and enabled.
  SceneObject::Create("A")->AddComponent<Probe>("a");
  Events().clear();
  Relaunch();
  EXPECT_EQ(Events(), (Strings{"a.OnDisable", "a.OnDestroy"}));
}

// Each OnDestroy makes a fresh object whose behaviour runs a routine: shutdown
// gives up after a bounded number of rounds and must still end those routines.
class Respawner : public Behaviour {
 public:
  // Static because the objects that add to it are gone by the time the test reads it.
  static inline int routines_ended = 0;
  void Awake() override { StartRoutine(Run()); }
  // The new object is active, so AddComponent runs Awake straight away and another routine is
  // already going before this OnDestroy returns.
  void OnDestroy() override { SceneObject::Create("again")->AddComponent<Respawner>(); }

 private:
  // Counts routines that ended. Run loops forever, so this destructor is reached only when the
  // suspended coroutine's frame is destroyed.
  struct Count {
    ~Count() { ++routines_ended; }
  };
  static engine::Routine Run() {
    Count c;
    while (true) co_await engine::NextFrame();
  }
};

TEST_F(LifecycleTest, ShutdownEndsTheRoutinesOfObjectsMadeWhileItRuns) {
  SceneObject::Create("first")->AddComponent<Respawner>();
  Tick();
  // Reset just before the relaunch, so that only routines ended by the shutdown are counted.
  Respawner::routines_ended = 0;
  Relaunch();
  // The first object accounts for one; more than one shows that routines started during the
  // shutdown were ended too. The exact number depends on how many rounds the shutdown makes.
  EXPECT_GT(Respawner::routines_ended, 1);
}

// ---- lookups ----

struct Marker {
  // Makes Marker polymorphic, and it has no tie to the component classes, so finding it takes a
  // cast across to another base.
  virtual ~Marker() = default;
};
class Tagged : public Behaviour, public Marker {};
class Plain : public Behaviour {};

TEST_F(LifecycleTest, ComponentLookups) {
  auto* root = SceneObject::Create("Root");
  auto* mid = SceneObject::Create("Mid", root);
  auto* leaf = SceneObject::Create("Leaf", mid);
  auto* t_root = root->AddComponent<Tagged>();
  auto* p_mid = mid->AddComponent<Plain>();
  auto* t_leaf = leaf->AddComponent<Tagged>();
  // Leaf stays active itself but becomes inactive in the hierarchy, so lookups that skip inactive
  // objects miss both mid and leaf until mid is switched on again.
  mid->SetActive(false);

  EXPECT_EQ(root->GetComponent<Marker>(), t_root);  // by interface
  EXPECT_EQ(root->GetComponent<Plain>(), nullptr);
  EXPECT_EQ(root->GetComponent<engine::Transform>(), root->GetTransform());
  EXPECT_EQ(root->GetComponentInChildren<Plain>(), nullptr);  // mid is inactive
  EXPECT_EQ(root->GetComponentInChildren<Plain>(true), p_mid);
  // Only the component on root counts by default; passing true also brings in the one on leaf,
  // below the inactive mid.
  EXPECT_EQ(root->GetComponentsInChildren<Tagged>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Tagged>(true).size(), 2u);
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(), nullptr);
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(true), p_mid);
  EXPECT_EQ(leaf->GetComponentInParent<Tagged>(true), t_leaf);  // itself first
  EXPECT_EQ(p_mid->GetComponent<Plain>(), p_mid);

  EXPECT_EQ(engine::FindObjectOfType<Plain>(), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<Plain>(true), p_mid);
  EXPECT_EQ(engine::FindObjectsOfType<Tagged>(true).size(), 2u);

  EXPECT_EQ(SceneObject::Find("Root"), root);
  EXPECT_EQ(SceneObject::Find("Leaf"), nullptr);  // inactive in the hierarchy
  mid->SetActive(true);
  EXPECT_EQ(SceneObject::Find("Leaf"), leaf);
  EXPECT_EQ(SceneObject::Find("Root/Mid/Leaf"), leaf);
  EXPECT_EQ(SceneObject::Find("/Root/Mid"), mid);
  EXPECT_EQ(SceneObject::Find("Mid/Leaf"), nullptr);  // a path starts at a root
}

// Each N makes a separate interface type, a cheap way to get many distinct types to ask a
// component about.
template <int N>
struct Numbered {
  virtual ~Numbered() = default;
};
// The one component that answers yes to a Numbered type, at N = 7; for the other 39 numbers the
// right answer is null.
class Numbered7 : public Behaviour, public Numbered<7> {};
// Compares pointers, not just yes or no: a base such as Marker may sit at another address inside
// the object, so a kept answer has to give back the adjusted pointer too.
template <class T>
bool SameAsCast(engine::Component* c) {
  return c->As<T>() == dynamic_cast<T*>(c) && c->As<T>() == dynamic_cast<T*>(c);  // asked twice: kept
}
template <int... N>
bool AllNumberedAgree(engine::Component* c, std::integer_sequence<int, N...>) {
  // Folds over all N and stops at the first mismatch, so a failure tells which component disagreed
  // but not which number.
  return (SameAsCast<Numbered<N>>(c) && ...);
}

// The casts kept on each component answer as dynamic_cast does: classes,
// interfaces, plain components, and types asked about after every kept bit
// is taken (40 types here), which are cast each time.
TEST_F(LifecycleTest, CastsKeptOnTheComponentMatchDynamicCast) {
  auto* o = SceneObject::Create("A");
  std::vector<engine::Component*> comps = {o->AddComponent<Tagged>(), o->AddComponent<Plain>(),
                                           o->AddComponent<Numbered7>(), o->GetTransform()};
  for (size_t i = 0; i < comps.size(); ++i) {
    // Adds the index to failure messages: 0 is Tagged, 1 Plain, 2 Numbered7 and 3 the Transform.
    SCOPED_TRACE(i);
    engine::Component* c = comps[i];
    EXPECT_TRUE(SameAsCast<Marker>(c));
    EXPECT_TRUE(SameAsCast<Tagged>(c));
    EXPECT_TRUE(SameAsCast<Plain>(c));
    EXPECT_TRUE(SameAsCast<Behaviour>(c));
    EXPECT_TRUE(SameAsCast<engine::Transform>(c));
    EXPECT_TRUE(SameAsCast<const Plain>(c));
    // Comes after the named types on purpose, so they are asked about first and the numbered ones
    // use up whatever kept bits are left.
    EXPECT_TRUE(AllNumberedAgree(c, std::make_integer_sequence<int, 40>{}));
  }
  EXPECT_EQ(o->GetComponent<Numbered<7>>(), dynamic_cast<Numbered<7>*>(comps[2]));
  EXPECT_EQ(o->GetComponent<Marker>(), dynamic_cast<Marker*>(comps[0]));
}

// Looks itself up while it is being constructed, before it is on an object.
class EarlyLookup : public Behaviour {
 public:
  // The lookups sit in the initialisers, which run before AddComponent can attach the finished
  // object. They must come back empty rather than fail for want of an owner.
  EarlyLookup()
      : found_plain(GetComponent<Plain>() != nullptr),
        found_any(!GetComponents<Plain>().empty() || GetComponentInChildren<Plain>() || GetComponentInParent<Plain>()) {}
  bool found_plain;
  bool found_any;
};

TEST_F(LifecycleTest, LookupsFromAConstructorFindNothing) {
  auto* o = SceneObject::Create("A");
  // Added first, so there is a Plain to find on the object; the same lookup succeeds below once
  // the component is attached.
  o->AddComponent<Plain>();
  auto* early = o->AddComponent<EarlyLookup>();
  EXPECT_FALSE(early->found_plain);
  EXPECT_FALSE(early->found_any);
  EXPECT_NE(early->GetComponent<Plain>(), nullptr);  // once attached
}

TEST_F(LifecycleTest, LayersAndNames) {
  auto* o = SceneObject::Create("A");
  auto* b = o->AddComponent<Plain>();
  o->SetLayer(5);
  EXPECT_EQ(o->Layer(), 5);
  o->SetLayer(32);
  // An out-of-range layer is refused with a logged error and the old value stays. Valid layers are
  // 0 to 31, so 32 is the first one too high.
  EXPECT_EQ(o->Layer(), 5);
  ExpectLog(LogType::Error, "0..31");
  // A component has no name of its own: naming it renames its object, and both report the new
  // name. Instance ids do differ between the two.
  b->SetName("Renamed");
  EXPECT_EQ(o->Name(), "Renamed");
  EXPECT_EQ(b->Name(), "Renamed");
  EXPECT_NE(o->GetInstanceID(), b->GetInstanceID());
}

}  // namespace
