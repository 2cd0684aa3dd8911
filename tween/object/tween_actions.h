#pragma once
// The property actions of object tweens. Each animates one kind of property
// of the tween's object; its setters configure it, Go (from the tween's
// Prepare) captures the start values and Update(t) writes the property for
// the eased value t. Values given in another space are converted through the
// tween's space matrix in Go into working values, so a second Prepare never
// converts them twice. The setters' names and parameter types are the ones
// saved tween data call by name.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/objects/object.h"
#include "tween/object/bezier.h"
#include "tween/object/tween.h"

namespace UAnimation {

// Adds a delta to the local position at Prepare.
class Move : public IAction {
 public:
  void OnInit(Tween& tween) override { IAction::OnInit(tween); }
  Tween& To(engine::Vector3 delta);
  void Go() override;
  void Update(float t) override;

  engine::Vector3 _delta, _fromPos, _toPos;
};

// Moves the local position from a start to a target.
class MoveTo : public IAction {
 public:
  MoveTo& From(engine::Vector3 fromPos);
  MoveTo& To(engine::Vector3 targetPos);
  // The other two coordinates are the current local ones, read now.
  MoveTo& ToX(float x);
  MoveTo& FromX(float x);
  MoveTo& ToY(float y);
  MoveTo& FromY(float y);
  MoveTo& ToObject(engine::Transform* target);
  MoveTo& FromObject(engine::Transform* obj);
  void Go() override;
  void Update(float t) override;

  // As given.
  engine::Vector3 _fromPos, _toPos;
  bool _fromCurrent = true;
  engine::Ref<engine::Transform> _toObject, _fromObject;
  // In the object's local space, from Go.
  engine::Vector3 _startPos, _endPos;
};

// Local position = anchor + path(t).
class PathTo : public IAction {
 public:
  using PathFunc = std::function<engine::Vector3(float)>;
  PathTo& SetPathFunc(PathFunc pathFunc);
  void SetAnchor(engine::Vector3 anchor) { _anchor = anchor; }
  void Update(float t) override;

  PathFunc _pathFunc;
  engine::Vector3 _anchor;
};

// Turns by Euler angles scaled by t, after the rotation at Prepare.
class RotateBy : public IAction {
 public:
  Tween& Delta(engine::Vector3 delta);
  void Go() override;
  void Update(float t) override;

  engine::Vector3 _delta;
  engine::Quaternion _startRot;
};

// Interpolates the local rotation between two rotations (unclamped, normalised).
class RotateTo : public IAction {
 public:
  RotateTo& From(engine::Vector3 rotation);
  Tween& To(engine::Vector3 rotation);
  void Go() override;
  void Update(float t) override;

  engine::Quaternion _targetRotation, _startRotation;
  bool _fromCurrentRotation = true;
};

class ScaleTo : public IAction {
 public:
  ScaleTo& From(engine::Vector3 fromScale);
  ScaleTo& To(engine::Vector3 target);
  void Go() override;
  void Update(float t) override;

  // As given.
  engine::Vector3 _startScale, _targetScale;
  bool _fromCurrent = true;
  // Converted, from Go.
  engine::Vector3 _fromValue, _toValue;
};

// Hands Lerp(from, to, t) to a callback.
class ValueTo : public IAction {
 public:
  void Setup(float from, float to, std::function<void(float)> onValueUpdate);
  void FromTo(float from, float to);
  void Update(float t) override;

  float _from = 0.0f, _to = 1.0f;
  TweenCallback<void(float)> _onValueUpdate;
};

// Follows a WayPoints component in world space.
class WayPointsMove : public IAction {
 public:
  void SetWayPoints(WayPoints* wayPoints) { _wayPoints = wayPoints; }
  void Update(float t) override;

  engine::Ref<WayPoints> _wayPoints;
};

// Moves the rect transform's anchored position.
class AnchorTo : public IAction {
 public:
  AnchorTo& From(engine::Vector2 fromPos);
  AnchorTo& To(engine::Vector2 targetPos);
  void Go() override;
  void Update(float t) override;

  engine::Vector2 _fromPos, _toPos;
  bool _fromCurrent = true;
  engine::Vector2 _startPos, _endPos;
};

// Moves the rect transform's world position along a segment list.
class BezierMove : public IAction {
 public:
  void SetBezierList(std::shared_ptr<BezierList> beziers) { _beziers = std::move(beziers); }
  void Update(float t) override;

  std::shared_ptr<BezierList> _beziers;
};

// Circles in the local xy plane.
class Circle : public IAction {
 public:
  Circle& SetCenter(engine::Vector2 center);
  Circle& SetRadius(float radius);
  Circle& From(float fromDegree);
  Circle& To(float to);
  void Update(float t) override;

  engine::Vector2 _center;
  float _radius = 100.0f, _fromDegree = 0.0f, _toDegree = 360.0f;
};

// Resizes the rect transform's size delta (clamped); a restriction holds one
// dimension at its start value.
class RectTransformSize : public IAction {
 public:
  enum class Restriction : int32_t { None = 0, Height = 1, Width = 2 };
  void To(engine::Vector2 sizeDelta) { _toSize = sizeDelta; }
  void SetResctriction(Restriction mode) { _restriction = mode; }
  void Go() override;
  void Update(float t) override;

  engine::Vector2 _fromSize, _toSize;
  Restriction _restriction = Restriction::None;
};

// Registers the action kinds above (and the action base) for scripts and saved data.
void RegisterTransformActionTypes();

}  // namespace UAnimation
