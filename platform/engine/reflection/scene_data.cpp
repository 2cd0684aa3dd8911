/*
 * Turns live object trees into JSON and back, and builds copying on top of that pair. Writing
 * first gives each stored object a path and each stored component an index, then emits the nodes,
 * so a reference can name something that comes later. Reading mirrors this: it creates the whole
 * tree, fills in the fields, and activates the root last. Both directions must follow the same
 * path and index rules, or references would land on other objects. A live copy is a write followed
 * by a read, with references that leave the tree carried from one context to the other.
 */
#include "platform/engine/reflection/scene_data.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/reflection/object_template.h"

namespace engine {

namespace {

// The three helpers dereference the lookup result directly, so the types must be in the registry
// before any of them is called.
const TypeInfo& TransformType() { return *TypeRegistry::Of<Transform>(); }
const TypeInfo& RectTransformType() { return *TypeRegistry::Of<RectTransform>(); }
const TypeInfo& ComponentType() { return *TypeRegistry::Of<Component>(); }

// The path segment of `t` among its siblings: its name, "name[k]" for the k-th (k > 0) of that name.
std::string Segment(const Transform* t) {
  // Siblings named Wheel, Body, Wheel get the segments "Wheel", "Body" and "Wheel[1]". An object
  // without a parent has no siblings to count and uses its plain name.
  const Transform* parent = t->Parent();
  if (!parent) return t->GetSceneObject()->Name();
  const std::string& name = t->GetSceneObject()->Name();
  int k = 0;
  // Only siblings ahead of t count. Those marked DontSave are passed over because the data doesn't
  // hold them, and the reader numbers just the children it finds there.
  for (int i = 0; i < parent->ChildCount(); ++i) {
    const Transform* c = parent->GetChild(i);
    if (c == t) break;
    if (c->GetSceneObject()->Name() == name && !c->GetSceneObject()->DontSave()) ++k;  // as in the data
  }
  return k == 0 ? name : name + "[" + std::to_string(k) + "]";
}

// The root's own path is empty, so its child is "Body" without a leading slash, and the next level
// is "Body/Wheel[1]".
std::string JoinPath(const std::string& parent, const std::string& segment) {
  return parent.empty() ? segment : parent + "/" + segment;
}

// Whether a component is kept in data: the transform, or a registered type that data can create.
bool IsStored(const Component* c, int index) {
  // The transform sits at index 0 and is kept unconditionally, so data index 0 stands for it in
  // written data.
  if (index == 0) return true;
  if (c->DontSave()) return false;
  const TypeInfo* t = RuntimeTypeOf(*c);
  // A factory is required because the reader creates components through new_component; without one
  // the entry could be written but never rebuilt.
  return t && t->Members().new_component && t->IsSubclassOf(&ComponentType());
}

// ---- writing ----

struct WrittenObject {
  // Relative to the root of the write, which itself has the empty path.
  std::string path;
  std::vector<int> data_index;  // per live component: its index in the data's list, -1 when left out
};

// This pass covers the entire tree before a single node is written. WriteNode must skip the same
// components and children, because the indices recorded here are positions in the lists it
// produces.
void Collect(const SceneObject* o, const std::string& path, std::unordered_map<const Object*, WrittenObject>& out) {
  WrittenObject w;
  w.path = path;
  int next = 0;
  // With a transform, an unregistered component and a registered one, the result is 0, -1, 1.
  for (int i = 0; i < o->ComponentCount(); ++i) w.data_index.push_back(IsStored(o->GetComponentAt(i), i) ? next++ : -1);
  out[o] = std::move(w);
  const Transform* t = o->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    const Transform* c = t->GetChild(i);
    // Skipping the child skips its whole subtree, so none of those objects is entered in the map
    // and references to them count as leaving the tree.
    if (c->GetSceneObject()->DontSave()) continue;
    Collect(c->GetSceneObject(), JoinPath(path, Segment(c)), out);
  }
}

Json WriteNode(const SceneObject* o, WriteContext& ctx, const std::string& path) {
  Json node = Json::object();
  node["name"] = o->Name();
  node["active"] = o->ActiveSelf();
  node["layer"] = o->Layer();
  Json comps = Json::array();
  const std::string outer = ctx.where;
  for (int i = 0; i < o->ComponentCount(); ++i) {
    const Component* c = o->GetComponentAt(i);
    const TypeInfo* type = RuntimeTypeOf(*c);
    // This test comes before IsStored so that such helpers disappear silently and don't trigger
    // the warning below.
    if (i > 0 && c->DontSave()) continue;  // run-time helpers are never stored
    if (!IsStored(c, i)) {
      Debug::LogWarning("The component " + type->FullName() + " on '" + (path.empty() ? o->Name() : path) +
                        "' is not a registered type; it is not stored.");
      continue;
    }
    // The context text names the component being written, and the value saved in outer is put back
    // after the loop.
    ctx.where = "Saving " + type->ScriptName() + " on '" + (path.empty() ? o->Name() : path) + "'";
    Json entry = Json::object();
    entry["$type"] = type->ScriptName();
    Json fields = WriteObjectFields(*c, ctx);
    for (auto& [k, v] : fields.items()) entry[k] = std::move(v);
    comps.push_back(std::move(entry));
  }
  ctx.where = outer;
  node["components"] = std::move(comps);
  Json kids = Json::array();
  const Transform* t = o->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    const Transform* c = t->GetChild(i);
    if (c->GetSceneObject()->DontSave()) continue;
    // The path is built exactly as in Collect, which keeps the paths in messages equal to the ones
    // used in references.
    kids.push_back(WriteNode(c->GetSceneObject(), ctx, JoinPath(path, Segment(c))));
  }
  node["children"] = std::move(kids);
  return node;
}

// ---- reading ----

// Deeper trees are malformed data (they would exhaust the stack of every walk over them).
constexpr int kMaxTreeDepth = 1000;

struct BuiltObject {
  SceneObject* object = nullptr;
  std::vector<Component*> components;  // by data index; null where an entry was skipped
};

// Holds the state of one read. Build fills by_path and the two parallel lists to_read and
// read_paths, which must grow together; ReadTree then walks the lists. The entry pointers point
// into the source JSON, so that has to outlive the builder unchanged.
struct Builder {
  ReadContext& ctx;
  std::unordered_map<std::string, BuiltObject> by_path;
  std::vector<std::pair<const Json*, Component*>> to_read;  // component entries with their component
  std::vector<std::string> read_paths;
  SceneObject* root = nullptr;  // as soon as it exists, so that a failure further down can take it away

  // The fallback serves for the object's name and for its path segment alike, so an unnamed node
  // is still addressed consistently.
  static std::string NameOf(const Json& node) {
    if (auto n = node.find("name"); n != node.end() && n->is_string()) return n->get<std::string>();
    return "Object";
  }
  static const Json* Components(const Json& node) {
    auto c = node.find("components");
    return (c != node.end() && c->is_array()) ? &*c : nullptr;
  }
  // Null covers an entry that isn't an object, a missing or non-string "$type" and an unregistered
  // name. Build treats these cases alike, with a warning and an empty slot.
  static const TypeInfo* EntryType(const Json& entry) {
    if (!entry.is_object()) return nullptr;
    auto t = entry.find("$type");
    if (t == entry.end() || !t->is_string()) return nullptr;
    return TypeRegistry::FindByScriptName(t->get<std::string>());
  }

  // Creates one object with its components and then its children, but reads no component fields;
  // the entries are only queued. Damage to the structure throws, while a bad flag, layer or
  // component is skipped with a warning.
  SceneObject* Build(const Json& node, Transform* parent, const std::string& path, bool is_root, int depth = 0) {
    if (!node.is_object()) throw FormatError("An object in the data is not a JSON object: " + serial::Describe(node));
    if (depth > kMaxTreeDepth)
      throw FormatError("The object tree is nested deeper than " + std::to_string(kMaxTreeDepth) + " levels.");
    const Json* comps = Components(node);
    // The kind of transform is settled at creation, so the first entry has to be looked at before
    // the object exists. A RectTransform there selects CreateUI.
    const TypeInfo* first = (comps && !comps->empty()) ? EntryType((*comps)[0]) : nullptr;
    const bool rect = first == &RectTransformType();
    const std::string name = NameOf(node);
    SceneObject* o = rect ? SceneObject::CreateUI(name, parent) : SceneObject::Create(name, parent);
    if (is_root) root = o;
    bool active = true;
    if (auto a = node.find("active"); a != node.end()) {
      if (a->is_boolean()) {
        active = a->get<bool>();
      } else {
        ctx.Warn("'" + path + "': \"active\" is not a bool.");
      }
    }
    // The root stays inactive until the whole tree is in place; children take their own flag now.
    o->SetActive(is_root ? false : active);
    if (auto l = node.find("layer"); l != node.end()) {
      auto layer = serial::JsonToInteger(*l);
      if (layer && *layer >= 0 && *layer <= 31) {
        o->SetLayer(static_cast<int>(*layer));
      } else {
        ctx.Warn("'" + path + "': the layer " + serial::Describe(*l) + " is not in 0..31.");
      }
    }
    BuiltObject built;
    built.object = o;
    if (comps) {
      for (size_t i = 0; i < comps->size(); ++i) {
        const Json& entry = (*comps)[i];
        const TypeInfo* type = EntryType(entry);
        Component* made = nullptr;
        // Creating the object already made its transform, so entry 0 is matched with the existing
        // one and nothing is added.
        if (type == &TransformType() || type == &RectTransformType()) {
          if (i == 0) {
            made = o->GetTransform();
          } else {
            ctx.Warn("'" + path + "': an object has one transform; the extra one is skipped.");
          }
        } else if (!type) {
          ctx.Warn("'" + path + "': the component type " + serial::Describe(entry.is_object() && entry.contains("$type") ? entry["$type"] : entry) +
                   " is not registered; the component is skipped.");
        } else if (!type->IsSubclassOf(&ComponentType()) || !type->Members().new_component) {
          ctx.Warn("'" + path + "': " + type->FullName() + " is not a component type that data can create; it is skipped.");
        } else {
          made = o->AddComponent(type->Members().new_component(), type->Members().component_callbacks);
        }
        // A skipped entry still takes a slot. If the second of three entries is unknown, a
        // reference with "$component" 2 still finds the third.
        built.components.push_back(made);
        if (made) {
          to_read.emplace_back(&entry, made);
          read_paths.push_back(path);
        }
      }
    }
    by_path[path] = built;
    // A missing or null "children" means a leaf; any other value that isn't an array stops the
    // read.
    if (auto kids = node.find("children"); kids != node.end() && !kids->is_null()) {
      if (!kids->is_array()) throw FormatError("'" + path + "': \"children\" is not an array.");
      // Paths as the writer makes them: the k-th child of a shared name is "name[k]".
      std::unordered_map<std::string, int> seen;
      for (const Json& k : *kids) {
        const std::string child_name = k.is_object() ? NameOf(k) : std::string();
        // The first child of a name gets n = 0 and keeps the plain name, the second gets "[1]". A
        // child that isn't an object counts under the empty name, and Build then throws for it.
        const int n = seen[child_name]++;
        const std::string segment = n == 0 ? child_name : child_name + "[" + std::to_string(n) + "]";
        Build(k, o->GetTransform(), JoinPath(path, segment), false, depth + 1);
      }
    }
    return o;
  }

  // Maps a stored reference to the built object or component. An unknown path, an index outside
  // the list and a skipped entry all give null.
  Object* Resolve(std::string_view path, std::optional<int> component, const TypeInfo* wanted) {
    auto it = by_path.find(std::string(path));
    if (it == by_path.end()) return nullptr;
    const BuiltObject& b = it->second;
    if (component) {
      if (*component < 0 || static_cast<size_t>(*component) >= b.components.size()) return nullptr;
      return b.components[static_cast<size_t>(*component)];
    }
    // With no particular type wanted, or a plain object type, the scene object itself is the
    // answer.
    if (!wanted || wanted == &TypeRegistry::EngineObject() || wanted == TypeRegistry::Of<SceneObject>())
      return b.object;
    // A component type: the first component of that type on the object.
    if (auto from = wanted->Members().from_object) {
      for (int i = 0; i < b.object->ComponentCount(); ++i) {
        Component* c = b.object->GetComponentAt(i);
        if (from(c)) return c;
      }
    }
    // Reached when no component matches or the type has no from_object. The scene object is
    // returned without a check against the wanted type.
    return b.object;
  }
};

// The order matters: build everything, read the fields, restore the context, run
// before_activation, then activate the root. Activating earlier would let the components'
// callbacks see a half-filled tree.
SceneObject* ReadTree(const Json& tree, Transform* parent, ReadContext& ctx,
                      const std::function<void(SceneObject*)>& before_activation) {
  if (!tree.is_object()) throw FormatError("An object tree must be a JSON object: " + serial::Describe(tree));
  // Runs ahead of the recursive Build, so excessive nesting is caught before any object is
  // created.
  serial::CheckDepth(tree);
  Builder b{ctx, {}, {}, {}, nullptr};
  SceneObject* root = nullptr;
  const std::string outer_where = ctx.where;
  // The caller's resolver is set aside because this read installs its own, and it has to be
  // returned on success and on failure.
  auto outer_tree = std::move(ctx.tree);
  bool tree_restored = false;
  try {
    root = b.Build(tree, parent, "", true);
    // The resolver captures the local builder by reference, so it must not stay in ctx after this
    // function ends.
    ctx.tree = [&b](std::string_view path, std::optional<int> component, const TypeInfo* wanted) {
      return b.Resolve(path, component, wanted);
    };
    // A second pass is needed because a field may refer to an object that comes later in the data;
    // by now each of them exists.
    for (size_t i = 0; i < b.to_read.size(); ++i) {
      const auto& [entry, component] = b.to_read[i];
      const std::string& path = b.read_paths[i];
      // The text is rebuilt from outer_where for every entry, so the descriptions don't pile up.
      ctx.where = (outer_where.empty() ? "" : outer_where + ", ") + "reading " + RuntimeTypeOf(*component)->ScriptName() +
                  " on '" + (path.empty() ? root->Name() : path) + "'";
      ReadObjectFields(*component, *entry, ctx);
    }
    ctx.where = outer_where;
    ctx.tree = std::move(outer_tree);
    // Tells the handler below that outer_tree has already been moved back. Moving it a second time
    // would overwrite the caller's resolver with a moved-from one.
    tree_restored = true;
    // The root is still inactive here, so a new name or placement is in effect before activation.
    if (before_activation) before_activation(root);
  } catch (...) {
    ctx.where = outer_where;
    if (!tree_restored) ctx.tree = std::move(outer_tree);  // the resolver above refers to this frame
    // The builder's pointer is used because the local root is still null when Build itself throws,
    // although part of the tree may already exist.
    if (b.root) DestroyImmediate(b.root);
    throw;
  }
  // Build held the root inactive regardless of its flag, so the flag is read again. If it is
  // missing or not a bool, the root becomes active.
  bool active = true;
  if (auto a = tree.find("active"); a != tree.end() && a->is_boolean()) active = a->get<bool>();
  root->SetActive(active);
  return root;
}

}  // namespace

// ---- SceneData ----

Json SceneData::Write(const SceneObject& root) {
  WriteContext ctx;
  return Write(root, ctx);
}

Json SceneData::Write(const SceneObject& root, WriteContext& ctx) {
  std::unordered_map<const Object*, WrittenObject> objects;
  Collect(&root, "", objects);
  auto outer = std::move(ctx.tree);
  // Answers with three different results: a "$ref" for something in the tree, a null value for a
  // component that isn't stored, and nullopt for an object outside the tree. The root is written
  // as "$ref" with an empty path.
  ctx.tree = [&objects](const Object* o) -> std::optional<Json> {
    if (auto it = objects.find(o); it != objects.end()) return Json{{"$ref", it->second.path}};
    if (auto* c = dynamic_cast<const Component*>(o)) {
      auto it = objects.find(c->GetSceneObject());
      if (it == objects.end()) return std::nullopt;
      const SceneObject* so = c->GetSceneObject();
      for (int i = 0; i < so->ComponentCount(); ++i) {
        if (so->GetComponentAt(i) != c) continue;
        // Translates the live position into the data position, which differ as soon as an earlier
        // component was left out.
        const int index = it->second.data_index[static_cast<size_t>(i)];
        if (index < 0) return Json();  // a component that is not stored reads as null
        return Json{{"$ref", it->second.path}, {"$component", index}};
      }
    }
    return std::nullopt;
  };
  Json out;
  try {
    out = WriteNode(&root, ctx, "");
  } catch (...) {
    // The installed lambda refers to the local map, so it has to be replaced before the exception
    // leaves this frame.
    ctx.tree = std::move(outer);
    throw;
  }
  ctx.tree = std::move(outer);
  return out;
}

SceneObject* SceneData::Read(const Json& tree, Transform* parent) {
  ReadContext ctx;
  return Read(tree, parent, ctx);
}

SceneObject* SceneData::Read(const Json& tree, Transform* parent, ReadContext& ctx) {
  return ReadTree(tree, parent, ctx, nullptr);
}

// Climbs from the object towards the root, collecting segments from the bottom up, which is why
// they are joined in reverse. The root's own path is empty, and nullopt means that root is not an
// ancestor of the object.
std::optional<std::string> SceneData::PathOf(const SceneObject& root, const SceneObject& object) {
  std::vector<std::string> parts;
  for (const Transform* t = object.GetTransform(); t; t = t->Parent()) {
    if (t == root.GetTransform()) {
      std::string out;
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) out = JoinPath(out, *it);
      return out;
    }
    parts.push_back(Segment(t));
  }
  return std::nullopt;
}

// Takes one segment per round and stops with null at the first that no child matches. An empty
// path returns the root. Segment scans the siblings for each candidate, so the cost grows quickly
// among many children.
SceneObject* SceneData::FindByPath(const SceneObject& root, std::string_view path) {
  const Transform* t = root.GetTransform();
  while (!path.empty()) {
    const auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (int i = 0; i < t->ChildCount() && !next; ++i) {
      const Transform* c = t->GetChild(i);
      if (!c->GetSceneObject()->DontSave() && Segment(c) == seg) next = c;
    }
    if (!next) return nullptr;
    t = next;
  }
  return t->GetSceneObject();
}

// ---- Instantiate ----

SceneObject* Instantiate(const ObjectTemplate& source, Transform* parent) {
  ReadContext ctx;
  ctx.where = "Instantiating '" + source.Name() + "'";
  // The name is changed before activation, so callbacks that run then already see the "(Clone)"
  // form.
  return ReadTree(source.Data(), parent, ctx, [](SceneObject* root) { root->SetName(root->Name() + "(Clone)"); });
}

SceneObject* Instantiate(const ObjectTemplate& source, SceneObject* parent) {
  return Instantiate(source, parent ? parent->GetTransform() : nullptr);
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool world_position_stays) {
  if (!original.IsAlive()) throw ArgumentError("The object to instantiate has been destroyed.", "original");
  WriteContext out;
  // Must be set before the write. References leaving the tree are then collected in out.externals,
  // and the reader needs that same collection to turn them back into the original objects.
  out.keep_externals = true;
  out.where = "Instantiating '" + original.Name() + "'";
  Json data = SceneData::Write(original, out);
  ReadContext in;
  in.externals = std::move(out.externals);
  in.where = out.where;
  const Transform* from = original.GetTransform();
  const Vector3 position = from->Position();
  const Quaternion rotation = from->Rotation();
  const std::string name = original.Name() + "(Clone)";
  return ReadTree(data, parent, in, [&](SceneObject* root) {
    root->SetName(name);
    // The data holds local placement. For an original at local (1, 0, 0) under an unrotated,
    // unscaled parent at (10, 0, 0), a copy at the scene root would land at (1, 0, 0); setting the
    // world position puts it at (11, 0, 0). Only position and rotation are set, and the scale
    // stays as stored.
    if (!parent || world_position_stays) {
      root->GetTransform()->SetPosition(position);
      root->GetTransform()->SetRotation(rotation);
    }
  });
}

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, bool world_position_stays) {
  return Instantiate(original, parent ? parent->GetTransform() : nullptr, world_position_stays);
}

Component* InstantiateComponent(const Component& original, Transform* parent, bool world_position_stays) {
  const SceneObject* o = original.GetSceneObject();
  if (!original.IsAlive() || !o) throw ArgumentError("The component to instantiate has been destroyed.", "original");
  int data_index = -1;
  // Counts with the same IsStored rule as the writer to get the component's index in the data. If
  // the live component at index 1 isn't stored, the one at index 2 has data index 1.
  for (int i = 0, next = 0; i < o->ComponentCount(); ++i) {
    const Component* c = o->GetComponentAt(i);
    const bool stored = IsStored(c, i);
    if (c == &original) {
      data_index = stored ? next : -1;
      break;
    }
    if (stored) ++next;
  }
  // Checked before copying, so a component that can't be stored leaves no stray copy in the scene.
  if (data_index < 0)
    throw ArgumentError("The component " + RuntimeTypeOf(original)->FullName() + " is not a registered type.", "original");
  SceneObject* copy = Instantiate(*o, parent, world_position_stays);
  // The copy was activated inside Instantiate, and its callbacks may have changed its component
  // list. Components that aren't stored are passed over while counting, and the result is null if
  // the count never reaches the index.
  for (int i = 0, next = 0; i < copy->ComponentCount(); ++i) {
    Component* c = copy->GetComponentAt(i);
    if (!IsStored(c, i)) continue;
    if (next++ == data_index) return c;
  }
  return nullptr;
}

// The same write and read as for scene objects, without a tree: references are kept as externals
// and handed to the reader. If FromJson yields null, the caller receives null.
DataAsset* Instantiate(const DataAsset& original) {
  if (!original.IsAlive()) throw ArgumentError("The asset to instantiate has been destroyed.", "original");
  WriteContext out;
  out.keep_externals = true;
  Json data = original.ToJson(out);
  ReadContext in;
  in.externals = std::move(out.externals);
  DataAsset* copy = DataAsset::FromJson(data, in);
  if (copy) copy->SetName(original.Name() + "(Clone)");
  return copy;
}

}  // namespace engine
