/*
 * Offers creation, components, activation, searches and destruction of scene objects to the rest
 * of the program. Changes of lifecycle state are passed to Lifecycle with the current EngineState,
 * while searches walk the hierarchy here with visitors that return true to stop. Without a running
 * engine, creating an object or adding a component throws, whereas Find returns null and the
 * destroy functions do nothing. A scene object owns its components, its transform being the first
 * of them.
 */
#include "platform/engine/objects/scene_object.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/engine_internal.h"

namespace engine {

using detail::Lifecycle;

// Sets up only the object and its transform; NewObject then links it to a parent or the roots and
// settles its scene and active state.
SceneObject::SceneObject(std::string name, bool rect) : Object(std::move(name)) {
  transform_ = rect ? static_cast<Transform*>(new RectTransform()) : new Transform();
  transform_->object_ = this;
  components_.push_back(transform_);
}

// Sends no callbacks: OnDisable and OnDestroy are Lifecycle's part, before the object is released.
SceneObject::~SceneObject() {
  for (Component* c : components_) delete c;
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  return Lifecycle::NewObject(std::move(name), false, parent ? parent->transform_ : nullptr);
}
SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  return Lifecycle::NewObject(std::move(name), false, parent);
}
SceneObject* SceneObject::CreateUI(std::string name, SceneObject* parent) {
  return Lifecycle::NewObject(std::move(name), true, parent ? parent->transform_ : nullptr);
}
SceneObject* SceneObject::CreateUI(std::string name, Transform* parent) {
  return Lifecycle::NewObject(std::move(name), true, parent);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component, uint32_t callbacks) {
  if (!component) throw ArgumentNullError("component");
  if (!IsAlive()) throw MissingReferenceError("Cannot add a component to a destroyed scene object.");
  if (dynamic_cast<Transform*>(component.get())) throw InvalidOperationError("A scene object has exactly one transform.");
  detail::EngineState& s = Lifecycle::StateOf("Adding a component");
  // Ownership passes to the object only after the checks that throw; until here the unique_ptr
  // frees the component on failure.
  Component* c = component.release();
  Lifecycle::AttachComponent(s, this, c, callbacks);
  return c;
}

Component* SceneObject::GetComponentAt(int index) const {
  if (index < 0 || index >= ComponentCount()) return nullptr;
  return components_[static_cast<size_t>(index)];
}

RectTransform* SceneObject::GetRectTransform() const {
  return transform_->IsRect() ? static_cast<RectTransform*>(transform_) : nullptr;
}

// Swaps a plain transform for a rect one that takes over its parent, children, sibling position,
// rotation, scale and local position. The old transform is deleted at once, so raw pointers to it
// must be fetched again and Refs to it read null. An object that already has a rect transform is
// left alone.
RectTransform* SceneObject::EnsureRectTransform() {
  if (RectTransform* r = GetRectTransform()) return r;
  if (!IsAlive()) throw MissingReferenceError("Cannot change the transform of a destroyed scene object.");
  Transform* old = transform_;
  auto* r = new RectTransform();
  r->object_ = this;
  r->parent_ = old->parent_;
  r->children_ = std::move(old->children_);
  old->children_.clear();
  // The children point back at their parent and would otherwise keep the address of the deleted
  // transform.
  for (Transform* k : r->children_) k->parent_ = r;
  r->local_rotation_ = old->local_rotation_;
  r->local_scale_ = old->local_scale_;
  // Overwriting the entry keeps the sibling order. old->parent_ must still be set here, as
  // Siblings() finds the list through it.
  std::vector<Transform*>& siblings = old->Siblings();
  for (Transform*& t : siblings)
    if (t == old) t = r;
  transform_ = r;
  components_[0] = r;
  r->SetLocalPosition(old->local_position_);
  old->parent_ = nullptr;
  delete old;
  return r;
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("A layer must be in 0..31; " + std::to_string(layer) + " was given for '" + Name() + "'.");
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  // Without an engine only the flag changes. With one, switching on a child of an inactive parent
  // has no visible effect yet; RefreshActive reaches it when the parent is turned on.
  if (detail::EngineState* s = Lifecycle::TryState()) Lifecycle::RefreshActive(*s, this);
}

Scene SceneObject::GetScene() const { return Scene{scene_}; }

void SceneObject::VisitOwn(detail::ComponentVisitor v) const {
  for (size_t i = 0; i < components_.size(); ++i) {
    if (v(components_[i])) return;
  }
}

namespace {
// Visits an object's own components before its children's. True means the visitor stopped, and it
// unwinds every level. An inactive object cuts off its whole subtree, as nothing below it can be
// active.
bool VisitDown(const SceneObject* o, detail::ComponentVisitor v, bool include_inactive) {
  if (!include_inactive && !o->ActiveInHierarchy()) return false;
  for (int i = 0; i < o->ComponentCount(); ++i) {
    if (v(o->GetComponentAt(i))) return true;
  }
  Transform* t = o->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    if (VisitDown(t->GetChild(i)->GetSceneObject(), v, include_inactive)) return true;
  }
  return false;
}
}  // namespace

void SceneObject::VisitChildren(detail::ComponentVisitor v, bool include_inactive) const {
  VisitDown(this, v, include_inactive);
}

void SceneObject::VisitParents(detail::ComponentVisitor v, bool include_inactive) const {
  for (const Transform* t = transform_; t; t = t->Parent()) {
    const SceneObject* o = t->GetSceneObject();
    // Going up, an inactive object is only skipped and does not end the walk, because its parents
    // may be active.
    if (!include_inactive && !o->ActiveInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      if (v(o->components_[i])) return;
    }
  }
}

namespace {
bool NameMatches(const Transform* t, std::string_view name) { return t->GetSceneObject()->Name() == name; }

SceneObject* FindByName(const Transform* t, std::string_view name) {
  if (t->GetSceneObject()->ActiveInHierarchy() && NameMatches(t, name)) return t->GetSceneObject();
  for (int i = 0; i < t->ChildCount(); ++i) {
    if (SceneObject* o = FindByName(t->GetChild(i), name)) return o;
  }
  return nullptr;
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view name) {
  detail::EngineState* s = Lifecycle::TryState();
  if (!s || name.empty()) return nullptr;
  const auto slash = name.find('/');
  if (slash == std::string_view::npos) {
    for (Transform* r : s->roots) {
      if (SceneObject* o = FindByName(r, name)) return o;
    }
    return nullptr;
  }
  // A path: its first part names a root ("/A/B" too), the rest descend from it.
  std::string_view path = name;
  if (path.front() == '/') path.remove_prefix(1);
  const auto cut = path.find('/');
  // For "/A/B/C" the leading slash is gone by now, first is "A" and rest is "B/C". For "/A" there
  // is no further slash, so first takes the whole path and rest is empty, which makes the root
  // itself the result.
  std::string_view first = path.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  for (Transform* r : s->roots) {
    if (!NameMatches(r, first)) continue;
    const Transform* t = rest.empty() ? r : r->Find(rest);
    // Roots may share a name, so a failed descent or an inactive result moves on to the next root.
    if (t && t->GetSceneObject()->ActiveInHierarchy()) return t->GetSceneObject();
  }
  return nullptr;
}

void DontDestroyOnLoad(Object* object) {
  if (!object || !object->IsAlive()) return;
  SceneObject* o = dynamic_cast<SceneObject*>(object);
  if (!o) {
    if (auto* c = dynamic_cast<Component*>(object)) o = c->GetSceneObject();
  }
  if (!o) return;  // assets need no keeping
  if (o->GetTransform()->Parent()) {
    Debug::LogWarning("DontDestroyOnLoad keeps root objects only; '" + o->Name() + "' has a parent.");
    return;
  }
  // Keeping works by giving the whole subtree a reserved scene number; children added later take
  // it from their parent in NewObject or SetParent.
  detail::Lifecycle::SetSceneRecursive(o->GetTransform(), detail::kDontDestroyOnLoadScene);
}

void Destroy(Object* object, float delay) {
  if (!object) return;
  detail::EngineState* s = Lifecycle::TryState();
  if (!s) return;
  Lifecycle::QueueDestroy(*s, object, delay);
}

// Skips the queue that Destroy uses, so OnDisable and OnDestroy run inside this call.
void DestroyImmediate(Object* object) {
  if (!object) return;
  detail::EngineState* s = Lifecycle::TryState();
  if (!s) return;
  Lifecycle::DestroyNow(*s, object);
}

std::vector<Object*> FindObjectsOfTypeAll(const TypeInfo& type) {
  std::vector<Object*> out;
  VisitLiveObjects([&](Object* o) {
    const TypeInfo* t = o->GetTypeInfo();
    if (t && (t == &type || t->IsSubclassOf(&type))) out.push_back(o);
  });
  return out;
}

namespace detail {
void VisitAllObjects(ComponentVisitor v, bool include_inactive) {
  EngineState* s = Lifecycle::TryState();
  if (!s) return;
  // Walks by index with the size read each time, so a visitor that adds roots does not invalidate
  // the loop.
  for (size_t i = 0; i < s->roots.size(); ++i) {
    if (VisitDown(s->roots[i]->GetSceneObject(), v, include_inactive)) return;
  }
}
}  // namespace detail

}  // namespace engine
