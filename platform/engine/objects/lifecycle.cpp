// The lifecycle rules: activation, enabling, destruction and the per-frame lists.
//
// Walks over components and children are by index and tolerate callbacks that
// add, remove or move entries: after each entry the walk advances only when
// the entry is still in its place, and every step is idempotent.

#include <algorithm>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine_internal.h"

namespace engine::detail {

EngineState* Lifecycle::TryState() {
  Engine* e = Engine::Current();
  return e ? &e->State() : nullptr;
}

// Callers that cannot work without an engine come here and get an exception; those that can, such
// as SetActive and Find, test TryState for null instead.
EngineState& Lifecycle::StateOf(const char* what) {
  EngineState* s = TryState();
  if (!s) throw InvalidOperationError(std::string(what) + " needs a running Engine.");
  return *s;
}

// ---- creation ----

SceneObject* Lifecycle::NewObject(std::string name, bool rect, Transform* parent) {
  EngineState& s = StateOf("Creating a scene object");
  // A dead or dying parent counts as none: the new object becomes a root instead of joining a
  // subtree that is being torn down.
  if (parent && (!parent->IsAlive() || parent->object_->destroying_)) parent = nullptr;
  auto* o = new SceneObject(std::move(name), rect);
  Transform* t = o->transform_;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
    o->scene_ = parent->object_->scene_;
  } else {
    s.roots.push_back(t);
    // A root made while a scene is being built belongs to that scene, otherwise to the active one.
    // A building_scene of 0 means that none is being built.
    o->scene_ = s.building_scene ? s.building_scene : s.active_scene;
  }
  Transform::TouchHierarchy();
  // This reads the parent link through ParentActive, so it must follow the linking above.
  RefreshActive(s, o);
  if (parent) NotifyChildrenChanged(s, parent);
  return o;
}

// On an active object Awake runs inside this call, and OnEnable too if the behaviour is enabled;
// on an inactive one both wait until RefreshActive turns the object on. The callbacks bits choose
// the per-frame lists, while s.all takes each behaviour because Broadcast walks it.
void Lifecycle::AttachComponent(EngineState& s, SceneObject* o, Component* c, uint32_t callbacks) {
  c->object_ = o;
  o->components_.push_back(c);
  auto* b = c->AsBehaviour();
  if (!b) return;
  b->callbacks_ = callbacks;
  SlotAdd(s.all, b, &Behaviour::all_slot_);
  if (callbacks & kCallUpdate) SlotAdd(s.updates, b, &Behaviour::update_slot_);
  if (callbacks & kCallLateUpdate) SlotAdd(s.lates, b, &Behaviour::late_slot_);
  if (callbacks & kCallOnGUI) SlotAdd(s.guis, b, &Behaviour::gui_slot_);
  if (o->active_in_hierarchy_ && !o->destroying_) {
    // Set before the call, so that a refresh triggered from inside Awake cannot run Awake again.
    b->awoken_ = true;
    Call(s, [b] { b->Awake(); });
    SyncBehaviour(s, b);
  }
}

// ---- activation ----

bool Lifecycle::ParentActive(const SceneObject* o) {
  const Transform* p = o->transform_->parent_;
  // A root counts as having an active parent, so its own flag decides.
  return p ? p->object_->active_in_hierarchy_ : true;
}

// Recomputes the effective state from the parent's and passes a change down. An unchanged result
// ends the descent there: if A is active and its child B is switched off, turning A off changes A,
// but B was false already and its subtree is not visited.
void Lifecycle::RefreshActive(EngineState& s, SceneObject* o) {
  const bool now = ParentActive(o) && o->active_self_ && !o->destroying_;
  if (now == o->active_in_hierarchy_) return;
  // Stored before any callback runs, because SyncBehaviour and the children's ParentActive read
  // it.
  o->active_in_hierarchy_ = now;
  auto& comps = o->components_;
  for (size_t i = 0; i < comps.size();) {
    // A callback flipped this object again: the nested refresh has done the rest.
    if (o->active_in_hierarchy_ != now) return;
    Component* c = comps[i];
    if (auto* b = c->AsBehaviour()) {
      // Awake comes once, on the first activation of the object, even for a disabled behaviour;
      // enabled_ matters only for OnEnable.
      if (now && !b->awoken_ && !b->destroying_) {
        b->awoken_ = true;
        Call(s, [b] { b->Awake(); });
      }
      SyncBehaviour(s, b);
    }
    if (i < comps.size() && comps[i] == c) ++i;
  }
  if (o->active_in_hierarchy_ != now) return;
  auto& kids = o->transform_->children_;
  for (size_t i = 0; i < kids.size();) {
    Transform* k = kids[i];
    RefreshActive(s, k->object_);
    if (i < kids.size() && kids[i] == k) ++i;
  }
}

// Compares the state the behaviour should be in with notified_, the state it was last told, and
// sends at most one OnEnable or OnDisable. The flag flips before the call, so repeated or nested
// calls with nothing changed send nothing, and the two messages alternate.
void Lifecycle::SyncBehaviour(EngineState& s, Behaviour* b) {
  SceneObject* o = b->object_;
  const bool live = !b->destroying_ && !o->destroying_ && b->IsAlive();
  const bool should = live && b->awoken_ && b->enabled_ && o->active_in_hierarchy_;
  if (should && !b->notified_) {
    b->notified_ = true;
    if (!b->started_ && !b->in_pending_start_) {
      b->in_pending_start_ = true;
      s.pending_start.push_back(b);
    }
    Call(s, [b] { b->OnEnable(); });
  } else if (!should && b->notified_) {
    b->notified_ = false;
    Call(s, [b] { b->OnDisable(); });
  }
  // Routines live only while their host is active and enabled.
  if (b->routine_count_ > 0 &&
      !(b->enabled_ && o->active_in_hierarchy_ && !b->destroying_ && !o->destroying_)) {
    // This runs after OnDisable, so routines still counted once that callback returns are stopped
    // as well.
    StopAllFor(s, b);
  }
}

// ---- hierarchy ----

void Lifecycle::SetSceneRecursive(Transform* t, int scene) {
  t->object_->scene_ = scene;
  for (Transform* k : t->children_) SetSceneRecursive(k, scene);
}

// Moves t below parent, or to the roots when parent is null or dead. The order matters: world
// values are read while the old links hold, then the links change, then the world values are
// written back, and callbacks come last, when the hierarchy is consistent again.
void Lifecycle::SetParent(Transform* t, Transform* parent, bool keep_world) {
  EngineState& s = StateOf("Changing a parent");
  if (parent && !parent->IsAlive()) parent = nullptr;
  if (parent == t->parent_) return;
  // A cycle would make the recursive walks over children_ endless.
  if (parent && parent->IsChildOf(t)) {
    Debug::LogError("Cannot make '" + t->Name() + "' a child of itself or of one of its descendants.");
    return;
  }
  // A dying object keeps its place; DestroyObjectNow unlinks it.
  if (t->object_->destroying_) return;
  Vector3 wp, ws;
  Quaternion wr;
  if (keep_world) {
    wp = t->Position();
    wr = t->Rotation();
    ws = t->LossyScale();
  }
  Transform* old = t->parent_;
  // Siblings() follows parent_: it gives the old list here and the new one after the assignment
  // below.
  auto& from = t->Siblings();
  from.erase(std::find(from.begin(), from.end(), t));
  t->parent_ = parent;
  t->Siblings().push_back(t);
  t->Touch();
  Transform::TouchHierarchy();
  // A new parent passes its scene on to the whole subtree; an object that becomes a root keeps the
  // scene it had.
  if (parent) SetSceneRecursive(t, parent->object_->scene_);
  if (keep_world) {
    t->SetPosition(wp);
    t->SetRotation(wr);
    if (parent) {
      // The local scale is the world scale divided by the parent's on each axis: a world x of 6
      // below a parent x of 2 gives 3. Where the parent's scale is 0 the old local value stays,
      // since no division is possible.
      Vector3 ps = parent->LossyScale();
      Vector3 ls = t->local_scale_;
      if (ps.x != 0.0f) ls.x = ws.x / ps.x;
      if (ps.y != 0.0f) ls.y = ws.y / ps.y;
      if (ps.z != 0.0f) ls.z = ws.z / ps.z;
      t->local_scale_ = ls;
    } else {
      t->local_scale_ = ws;
    }
    t->Touch();
  }
  // The new parent may differ in active state from the old one, so OnEnable or OnDisable can be
  // sent here, ahead of the parent and children messages.
  RefreshActive(s, t->object_);
  NotifyParentChanged(s, t);
  if (old && old->IsAlive()) NotifyChildrenChanged(s, old);
  if (parent) NotifyChildrenChanged(s, parent);
}

// The message goes to the whole subtree, an object's own behaviours before its children's.
// Inactive and disabled behaviours hear it too, provided they were awoken.
void Lifecycle::NotifyParentChanged(EngineState& s, Transform* t) {
  SceneObject* o = t->object_;
  auto& comps = o->components_;
  for (size_t i = 0; i < comps.size();) {
    Component* c = comps[i];
    if (auto* b = c->AsBehaviour(); b && b->awoken_ && !b->destroying_) {
      Call(s, [b] { b->OnTransformParentChanged(); });
    }
    if (i < comps.size() && comps[i] == c) ++i;
  }
  auto& kids = t->children_;
  for (size_t i = 0; i < kids.size();) {
    Transform* k = kids[i];
    NotifyParentChanged(s, k);
    if (i < kids.size() && kids[i] == k) ++i;
  }
}

// Sends one parameterless message to this object's awoken behaviours and does not descend. The
// call through the member pointer still picks the override when the message is virtual.
void Lifecycle::NotifyBehaviours(EngineState& s, SceneObject* o, void (Behaviour::*message)()) {
  if (o->destroying_) return;
  auto& comps = o->components_;
  for (size_t i = 0; i < comps.size();) {
    Component* c = comps[i];
    if (auto* b = c->AsBehaviour(); b && b->awoken_ && !b->destroying_) {
      Call(s, [b, message] { (b->*message)(); });
    }
    if (i < comps.size() && comps[i] == c) ++i;
  }
}

void Lifecycle::NotifyChildrenChanged(EngineState& s, Transform* t) {
  SceneObject* o = t->object_;
  // When DestroyObjectNow removes a child that arrived below a dying object, that parent is still
  // alive but already flagged, and this test keeps it quiet.
  if (o->destroying_) return;
  auto& comps = o->components_;
  for (size_t i = 0; i < comps.size();) {
    Component* c = comps[i];
    if (auto* b = c->AsBehaviour(); b && b->awoken_ && !b->destroying_) {
      Call(s, [b] { b->OnTransformChildrenChanged(); });
    }
    if (i < comps.size() && comps[i] == c) ++i;
  }
}

// ---- per-frame lists ----

void Lifecycle::SlotAdd(SlotList& l, Behaviour* b, int Behaviour::*slot) {
  // The behaviour remembers its own index in each list, so SlotRemove needs no search.
  b->*slot = static_cast<int>(l.items.size());
  l.items.push_back(b);
}

// Leaves a null hole instead of shifting, so a walk in progress keeps its position and the other
// stored slots stay right. A negative slot means not in the list, which makes a second removal
// harmless.
void Lifecycle::SlotRemove(SlotList& l, Behaviour* b, int Behaviour::*slot) {
  int i = b->*slot;
  if (i < 0) return;
  l.items[static_cast<size_t>(i)] = nullptr;
  b->*slot = -1;
  ++l.holes;
}

// Slides the remaining entries over the holes in order and rewrites their slots: [a, null, c]
// becomes [a, c] and the slot of c goes from 2 to 1. Since indexes change, it must not run during
// a walk over the same list.
void Lifecycle::SlotCompact(SlotList& l, int Behaviour::*slot) {
  if (l.holes == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r) {
    if (Behaviour* b = l.items[r]) {
      l.items[w] = b;
      b->*slot = static_cast<int>(w);
      ++w;
    }
  }
  l.items.resize(w);
  l.holes = 0;
}

void Lifecycle::RunStarts(EngineState& s) {
  // Behaviours enabled by a Start join this pass.
  for (size_t i = 0; i < s.pending_start.size(); ++i) {
    Behaviour* b = s.pending_start[i];
    if (!b) continue;
    s.pending_start[i] = nullptr;
    // Cleared whether or not Start follows. A behaviour disabled since it was queued is passed
    // over here, and its next OnEnable can then queue it again.
    b->in_pending_start_ = false;
    if (b->notified_ && !b->started_) {
      b->started_ = true;
      Call(s, [b] { b->Start(); });
    }
  }
  s.pending_start.clear();
}

// Behaviours added during the walk are left out because n is taken first. SlotAdd only appends and
// SlotRemove only blanks, so the indexes below n stay valid. enabled_ is not tested: disabled
// behaviours on active objects are reached too.
void Lifecycle::Broadcast(EngineState& s, const std::function<void(Behaviour*)>& f) {
  const size_t n = s.all.items.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = s.all.items[i];
    if (!b || !b->awoken_ || b->destroying_ || !b->object_->active_in_hierarchy_) continue;
    Call(s, [&f, b] { f(b); });
  }
}

// ---- destruction ----

void Lifecycle::CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
  // Each parent is listed before its children, which gives DestroyObjectNow its top-down order.
  out.push_back(o);
  for (Transform* k : o->transform_->children_) CollectSubtree(k->object_, out);
}

namespace {

// Transforms go only with their scene object: logs an error and returns true for one.
bool RefuseTransform(const Object* o) {
  if (!dynamic_cast<const Transform*>(o)) return false;
  Debug::LogError("A transform cannot be destroyed on its own; destroy its scene object '" + o->Name() + "' instead.");
  return true;
}

}  // namespace

// A behaviour that never got Awake gets no OnDestroy. The flag is set before the call, so a nested
// destroy cannot send it twice.
void Lifecycle::NotifyDestroy(EngineState& s, Behaviour* b) {
  if (!b->awoken_ || b->destroy_notified_) return;
  b->destroy_notified_ = true;
  Call(s, [b] { b->OnDestroy(); });
}

void Lifecycle::Unschedule(EngineState& s, Behaviour* b) {
  if (b->routine_count_ > 0) StopAllFor(s, b);
  SlotRemove(s.all, b, &Behaviour::all_slot_);
  SlotRemove(s.updates, b, &Behaviour::update_slot_);
  SlotRemove(s.lates, b, &Behaviour::late_slot_);
  SlotRemove(s.guis, b, &Behaviour::gui_slot_);
  if (b->in_pending_start_) {
    // Blanked rather than erased, because RunStarts may be walking this queue by index.
    std::replace(s.pending_start.begin(), s.pending_start.end(), b, static_cast<Behaviour*>(nullptr));
    b->in_pending_start_ = false;
  }
}

// Only records the request; the object stays alive until FlushDestroys takes it. A positive delay
// is turned into a due time: 2.5 asked for at time 10 is due at 12.5. Zero or a negative delay
// goes straight to the pending list.
void Lifecycle::QueueDestroy(EngineState& s, Object* o, float delay) {
  if (!o || !o->IsAlive()) return;
  if (RefuseTransform(o)) return;
  if (delay > 0.0f) {
    s.timed_destroy.emplace_back(Ref<Object>(o), s.time + delay);
    return;
  }
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    // Keeps one object from being queued twice. A timed request does not set the flag, so an
    // immediate one can still overtake it; the timed Ref then reads null and is dropped.
    if (so->destroy_queued_ || so->destroying_) return;
    so->destroy_queued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (c->destroy_queued_ || c->destroying_) return;
    c->destroy_queued_ = true;
  }
  // Assets have no queued flag and may be listed twice; after the first destroy the second Ref
  // reads null and the flush skips it.
  s.pending_destroy.emplace_back(o);
}

void Lifecycle::DestroyNow(EngineState& s, Object* o) {
  if (!o || !o->IsAlive()) return;
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    DestroyObjectNow(s, so);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    DestroyComponentNow(s, c);
  } else {
    o->MarkDestroyed();  // an asset: its owner sees it dead and lets it go
  }
}

namespace {
// The callers mark o dead first, so Refs to it read null even while its memory waits in the
// graveyard.
void Release(EngineState& s, Object* o) {
  if (s.callback_depth > 0) {
    s.graveyard.push_back(o);  // a callback on it (or below it) may still be running
  } else {
    delete o;
  }
}
}  // namespace

// Works in phases over the whole subtree: flag, OnDisable, OnDestroy, late arrivals, detach, mark
// dead, release. The members stay alive through their own OnDisable and OnDestroy calls, so Refs
// between them still resolve there.
void Lifecycle::DestroyObjectNow(EngineState& s, SceneObject* o) {
  if (!o->IsAlive() || o->destroying_) return;
  std::vector<SceneObject*> subtree;
  CollectSubtree(o, subtree);
  for (SceneObject* x : subtree) {
    // The whole subtree is flagged before the first callback. A callback that destroys any member
    // again then returns at the destroying_ test, so no nested teardown frees what the list points
    // to.
    x->destroying_ = true;
    for (Component* c : x->components_) c->destroying_ = true;
  }
  // OnDisable everywhere first, parent before children.
  for (SceneObject* x : subtree) {
    auto& comps = x->components_;
    for (size_t i = 0; i < comps.size();) {
      Component* c = comps[i];
      if (auto* b = c->AsBehaviour()) SyncBehaviour(s, b);
      if (i < comps.size() && comps[i] == c) ++i;
    }
    // Cleared only after this object's own OnDisable calls, which therefore still see it as
    // active.
    x->active_in_hierarchy_ = false;
  }
  // Then OnDestroy, for what was ever awoken.
  for (SceneObject* x : subtree) {
    auto& comps = x->components_;
    for (size_t i = 0; i < comps.size();) {
      Component* c = comps[i];
      if (auto* b = c->AsBehaviour(); b && b->IsAlive()) NotifyDestroy(s, b);
      if (i < comps.size() && comps[i] == c) ++i;
    }
  }
  // Objects that callbacks created below the dying ones go the same way.
  for (SceneObject* x : subtree) {
    auto& kids = x->transform_->children_;
    for (size_t i = 0; i < kids.size();) {
      Transform* k = kids[i];
      // Listed members are all flagged, so an unflagged child arrived later, for instance through
      // SetParent. It gets a full teardown of its own while its parent is still alive.
      if (!k->object_->destroying_) DestroyObjectNow(s, k->object_);
      if (i < kids.size() && kids[i] == k) ++i;
    }
  }
  // Detach the subtree.
  Transform* t = o->transform_;
  Transform* parent = t->parent_;
  auto& sib = t->Siblings();
  if (auto it = std::find(sib.begin(), sib.end(), t); it != sib.end()) sib.erase(it);
  t->parent_ = nullptr;
  Transform::TouchHierarchy();
  for (SceneObject* x : subtree) {
    for (Component* c : x->components_) {
      if (auto* b = c->AsBehaviour()) Unschedule(s, b);
      c->MarkDestroyed();
    }
    x->MarkDestroyed();
    // The members are released one by one, so none may keep a link to another.
    x->transform_->children_.clear();
    x->transform_->parent_ = nullptr;
  }
  if (parent && parent->IsAlive()) NotifyChildrenChanged(s, parent);
  // The destructor of a scene object deletes its components, so they are not released separately.
  for (SceneObject* x : subtree) Release(s, x);
}

void Lifecycle::DestroyComponentNow(EngineState& s, Component* c) {
  if (!c->IsAlive() || c->destroying_) return;
  if (RefuseTransform(c)) return;
  c->destroying_ = true;
  SceneObject* o = c->object_;
  if (auto* b = c->AsBehaviour()) {
    // With destroying_ set this can only switch off: it sends OnDisable if an OnEnable is
    // outstanding and stops the routines.
    SyncBehaviour(s, b);
    NotifyDestroy(s, b);
    // OnDisable or OnDestroy destroyed the whole object, and this component went with it.
    if (!b->IsAlive()) return;
    Unschedule(s, b);
  }
  auto& comps = o->components_;
  // The component must leave the list before its release, or the object's destructor would delete
  // it a second time.
  if (auto it = std::find(comps.begin(), comps.end(), c); it != comps.end()) comps.erase(it);
  c->MarkDestroyed();
  Release(s, c);
}

// Due timed requests first move to the pending list, so they are carried out in this same flush.
// Compacting and freeing come last, once the destroys have left their holes and dead objects
// behind.
void Lifecycle::FlushDestroys(EngineState& s) {
  if (!s.timed_destroy.empty()) {
    for (size_t i = 0; i < s.timed_destroy.size();) {
      auto& [ref, due] = s.timed_destroy[i];
      if (!ref) {
        s.timed_destroy.erase(s.timed_destroy.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (s.time >= due) {
        Object* o = ref.Get();
        // The pointer is copied out above because this erase invalidates ref and due.
        s.timed_destroy.erase(s.timed_destroy.begin() + static_cast<std::ptrdiff_t>(i));
        QueueDestroy(s, o, 0.0f);
      } else {
        ++i;
      }
    }
  }
  // Destroys requested by OnDestroy callbacks join this flush.
  for (size_t i = 0; i < s.pending_destroy.size(); ++i) {
    // Read by index into a local, since DestroyNow may run callbacks that grow this vector.
    Object* o = s.pending_destroy[i].Get();
    if (o) DestroyNow(s, o);
  }
  s.pending_destroy.clear();
  SlotCompact(s.all, &Behaviour::all_slot_);
  SlotCompact(s.updates, &Behaviour::update_slot_);
  SlotCompact(s.lates, &Behaviour::late_slot_);
  SlotCompact(s.guis, &Behaviour::gui_slot_);
  CompactRoutines(s);
  FreeGraveyard(s);
}

void Lifecycle::FreeGraveyard(EngineState& s) {
  // Inside a callback the dead objects stay listed and wait for a later call at depth 0.
  if (s.callback_depth > 0 || s.graveyard.empty()) return;
  std::vector<Object*> dead;
  dead.swap(s.graveyard);
  for (Object* o : dead) delete o;
}

void Lifecycle::DestroyAll(EngineState& s) {
  s.shutting_down = true;
  s.pending_destroy.clear();
  s.timed_destroy.clear();
  // OnDestroy callbacks may create objects; give them a bounded number of rounds.
  for (int round = 0; round < 100 && !s.roots.empty(); ++round) {
    // The round walks a copy because DestroyObjectNow erases from s.roots; roots created meanwhile
    // wait for the next round.
    std::vector<Transform*> roots = s.roots;
    for (Transform* r : roots) {
      if (r->IsAlive()) DestroyObjectNow(s, r->object_);
    }
  }
  FreeGraveyard(s);
  if (!s.roots.empty()) {
    // Still making objects while being destroyed: drop them without callbacks.
    std::vector<Transform*> roots;
    roots.swap(s.roots);
    Transform::TouchHierarchy();
    for (Transform* r : roots) {
      std::vector<SceneObject*> subtree;
      CollectSubtree(r->object_, subtree);
      for (SceneObject* x : subtree) {
        for (Component* c : x->components_) {
          // Their routines end now: a routine must never outlive its host.
          if (auto* b = c->AsBehaviour(); b && b->routine_count_ > 0) StopAllFor(s, b);
          c->MarkDestroyed();
        }
        x->MarkDestroyed();
      }
      for (SceneObject* x : subtree) {
        x->transform_->children_.clear();
        delete x;
      }
    }
  }
  s.all.items.clear();
  s.updates.items.clear();
  s.lates.items.clear();
  s.guis.items.clear();
  s.pending_start.clear();
}

}  // namespace engine::detail
