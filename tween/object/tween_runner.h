#pragma once
// The component that steps the object tweens of its scene object, once per
// frame while it is enabled and its object active. Tweens are stepped from
// the last added to the first, over a scratch copy of the list (tweens added
// or removed during the pass do not change it). Each tween steps under its
// own guard: one that raises is logged and the others still step. A runner
// exists only at run time and is never saved with the scene.
//
// Removing costs the same however many tweens the runner holds: a tween
// knows its position, its entry is emptied, and the list is compacted once
// after the pass (or, outside a pass, once half of it is empty).

#include <memory>
#include <vector>

#include "platform/engine/objects/component.h"
#include "tween/object/tween.h"

namespace UAnimation {

class TweenRunner final : public engine::Behaviour {
 public:
  TweenRunner();

  void Add(std::shared_ptr<Tween> tween);
  // Removes the first occurrence.
  void Remove(const Tween* tween);
  int tweenCount() const { return static_cast<int>(_tweens.size() - _removed); }
  std::vector<std::shared_ptr<Tween>> tweens() const;
  std::shared_ptr<Tween> first() const;
  void Clear();

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  static const engine::TypeInfo& RegisterType();

 private:
  // Keeps a tween dropped during a pass alive until the pass ends.
  void Retire(std::shared_ptr<Tween> tween);
  // Drops the emptied entries, keeping the order.
  void Compact();
  // A pass over several tweens (over a copy of the list).
  void UpdateMany();
  // After a pass: compaction, and the tweens it dropped let go.
  void EndPass();

  // What a pass over one tween reads comes first.
  std::vector<std::shared_ptr<Tween>> _tweens;  // null: a removed entry, dropped at the next compaction
  size_t _removed = 0;
  bool _stepping = false;
  std::vector<std::shared_ptr<Tween>> _retired;
  std::vector<Tween*> _tempList;
};

}  // namespace UAnimation
