#pragma once
// UICollections: a page template's table of its named controls, key -> UI
// object, filled from the template's data. Callers ask it for a component of
// a control by key instead of walking the object tree.
//
// Stored form: "_referenceMap": [{"key": "bar", "value": {"$ref": "Panel/Bar"}}, ...]
// (a key given twice keeps its first place and takes the later reference).

#include <string>
#include <vector>

#include "platform/engine/base/ordered_map.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"

class UICollections : public engine::Behaviour {
 public:
  // One stored entry of the map.
  struct ReferenceEntry {
    std::string key;
    engine::Ref<engine::SceneObject> value;
    static const engine::TypeInfo& RegisterType();
  };

  // The component of `type` on the object registered under `key`; null when
  // that object has no such component. A missing key logs
  // "<object name>,UICollections not contains :<key>"; a key whose reference
  // is empty (or destroyed) logs "Missing reference :<key>". Both give null.
  engine::Component* GetComponent(const std::string& key, const engine::TypeInfo* type) const;
  template <class T>
  T* GetComponent(const std::string& key) const {
    engine::SceneObject* o = Lookup(key);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Registers `object` under `key` (replacing an earlier reference of that key).
  void Set(const std::string& key, engine::SceneObject* object) { _referenceMap.Set(key, engine::Ref<engine::SceneObject>(object)); }
  bool Contains(const std::string& key) const { return _referenceMap.Contains(key); }
  int Count() const { return _referenceMap.Count(); }

  static const engine::TypeInfo& RegisterType();

 private:
  // The object under `key`, or null after logging why.
  engine::SceneObject* Lookup(const std::string& key) const;
  std::vector<ReferenceEntry> StoredEntries() const;
  void SetStoredEntries(const std::vector<ReferenceEntry>& entries);

  engine::OrderedMap<std::string, engine::Ref<engine::SceneObject>> _referenceMap;
};
