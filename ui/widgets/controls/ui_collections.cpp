/*
 * Resolves keys to scene objects through an ordered map and hands out their components. Both
 * GetComponent forms go through Lookup, so a missing key and an empty reference are logged in one
 * place. StoredEntries and SetStoredEntries turn the map into a list and back.
 */
#include "ui/widgets/controls/ui_collections.h"

#include <string>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"

engine::SceneObject* UICollections::Lookup(const std::string& key) const {
  const engine::Ref<engine::SceneObject>* ref = _referenceMap.Find(key);
  if (!ref) {
    std::string text;
    if (const engine::SceneObject* self = GetSceneObject()) text += self->Name();
    text += ",UICollections not contains :";
    text += key;
    engine::Debug::LogError(text);
    return nullptr;
  }
  engine::SceneObject* o = ref->Get();
  if (!o) {
    std::string text = "Missing reference :";
    text += key;
    engine::Debug::LogError(text);
  }
  return o;
}

engine::Component* UICollections::GetComponent(const std::string& key, const engine::TypeInfo* type) const {
  if (!type) throw engine::ArgumentNullError("type");
  engine::SceneObject* o = Lookup(key);
  if (!o) return nullptr;
  for (int i = 0; i < o->ComponentCount(); ++i) {
    engine::Component* c = o->GetComponentAt(i);
    const engine::TypeInfo* t = c ? c->GetTypeInfo() : nullptr;
    // The first match in component order wins, and a component of a derived type satisfies a
    // request for its base.
    if (t && t->IsAssignableTo(type)) return c;
  }
  return nullptr;
}

std::vector<UICollections::ReferenceEntry> UICollections::StoredEntries() const {
  std::vector<ReferenceEntry> out;
  out.reserve(_referenceMap.size());
  for (const auto& [key, value] : _referenceMap) out.push_back({key, value});
  return out;
}

void UICollections::SetStoredEntries(const std::vector<ReferenceEntry>& entries) {
  // Replaces the whole table rather than merging: keys absent from `entries` are gone afterwards.
  _referenceMap.Clear();
  for (const auto& e : entries) _referenceMap.Set(e.key, e.value);
}
