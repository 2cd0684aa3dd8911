/*
 * Animates one property of a scene object per action as a function of the tween's eased value.
 * Setters store what they are given, Go turns that into working start and end values, and Update
 * computes the property afresh from those, so rounding does not build up from frame to frame.
 * Kinds without a Go, such as the path, value and circle ones, read their settings directly in
 * Update. Only the size action clamps the eased value here, so an ease that overshoots carries the
 * others past their end.
 */
#include "tween/object/tween_actions.h"

#include <cmath>

#include "platform/engine/objects/transform.h"

namespace UAnimation {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The world-to-local matrix of t's parent; identity without one.
engine::Matrix4x4 ParentWorldToLocal(const engine::Transform& t) {
  // A local position is measured in the parent's space, so this matrix turns a world point into a
  // value SetLocalPosition can take.
  return t.Parent() ? t.Parent()->WorldToLocalMatrix() : engine::Matrix4x4::Identity();
}

}  // namespace

// ---- Move ----

Tween& Move::To(Vector3 delta) {
  _delta = delta;
  return *tween();
}

void Move::Go() {
  const engine::Transform& t = TargetTransform();
  // MultiplyVector leaves out the matrix's translation, as a delta has a direction and a length
  // but no place.
  const Vector3 delta = tween()->enableMatrix() ? tween()->matrix().MultiplyVector(_delta) : _delta;
  // The start is read again at each Prepare: from x = 1 a delta of 2 ends at 3, and preparing
  // again there ends at 5.
  _fromPos = t.LocalPosition();
  _toPos = _fromPos + delta;
}

void Move::Update(float t) { TargetTransform().SetLocalPosition(Vector3::LerpUnclamped(_fromPos, _toPos, t)); }

// ---- MoveTo ----

MoveTo& MoveTo::From(Vector3 fromPos) {
  _fromPos = fromPos;
  _fromCurrent = false;
  return *this;
}
MoveTo& MoveTo::To(Vector3 targetPos) {
  _toPos = targetPos;
  return *this;
}
// Each single-axis setter replaces all three coordinates. At (1, 1, 0), ToX(5) stores (5, 1, 0)
// and a following ToY(3) stores (1, 3, 0).
MoveTo& MoveTo::ToX(float x) {
  const Vector3 p = TargetTransform().LocalPosition();
  _toPos = {x, p.y, p.z};
  return *this;
}
MoveTo& MoveTo::FromX(float x) {
  const Vector3 p = TargetTransform().LocalPosition();
  return From({x, p.y, p.z});
}
MoveTo& MoveTo::ToY(float y) {
  const Vector3 p = TargetTransform().LocalPosition();
  _toPos = {p.x, y, p.z};
  return *this;
}
MoveTo& MoveTo::FromY(float y) {
  const Vector3 p = TargetTransform().LocalPosition();
  return From({p.x, y, p.z});
}
// The object takes precedence over a point given with To, whichever was set last, because Go asks
// for it first.
MoveTo& MoveTo::ToObject(engine::Transform* target) {
  _toObject = target;
  return *this;
}
MoveTo& MoveTo::FromObject(engine::Transform* obj) {
  _fromObject = obj;
  _fromCurrent = false;
  return *this;
}

void MoveTo::Go() {
  const engine::Transform& t = TargetTransform();
  const bool matrixOn = tween()->enableMatrix();
  // The current position needs no conversion, as it is already local. When the start object is
  // unset or no longer resolves, the stored point is used instead.
  if (_fromCurrent) {
    _startPos = t.LocalPosition();
  } else if (engine::Transform* from = _fromObject.Get()) {
    _startPos = ParentWorldToLocal(t).MultiplyPoint3x4(from->Position());
  } else {
    _startPos = matrixOn ? tween()->matrix().MultiplyPoint3x4(_fromPos) : _fromPos;
  }
  if (engine::Transform* to = _toObject.Get()) {
    // The target's position is sampled once here, so the tween does not follow a target that moves
    // later. The tween's matrix is not applied, since the point comes from world space.
    _endPos = ParentWorldToLocal(t).MultiplyPoint3x4(to->Position());
  } else {
    _endPos = matrixOn ? tween()->matrix().MultiplyPoint3x4(_toPos) : _toPos;
  }
}

void MoveTo::Update(float t) { TargetTransform().SetLocalPosition(_startPos + (_endPos - _startPos) * t); }

// ---- PathTo ----

PathTo& PathTo::SetPathFunc(PathFunc pathFunc) {
  _pathFunc = std::move(pathFunc);
  return *this;
}

void PathTo::Update(float t) {
  // The check runs at the first evaluation, not at Prepare. The tween may still be null here, in
  // which case the error carries an empty object name.
  if (!_pathFunc) {
    engine::SceneObject* go = tween() ? tween()->gameObject() : nullptr;
    throw TweenActionError("PathTo", "path function", go ? go->Name() : "");
  }
  TargetTransform().SetLocalPosition(_anchor + _pathFunc(t));
}

// ---- RotateBy / RotateTo ----

Tween& RotateBy::Delta(Vector3 delta) {
  _delta = delta;
  return *tween();
}
void RotateBy::Go() { _startRot = TargetTransform().LocalRotation(); }
// Scaling the angles before building the quaternion keeps whole turns: a delta of 720 degrees
// stands at 360 when t is 0.5.
void RotateBy::Update(float t) { TargetTransform().SetLocalRotation(_startRot * Quaternion::Euler(_delta * t)); }

RotateTo& RotateTo::From(Vector3 rotation) {
  _startRotation = Quaternion::Euler(rotation);
  _fromCurrentRotation = false;
  return *this;
}
Tween& RotateTo::To(Vector3 rotation) {
  _targetRotation = Quaternion::Euler(rotation);
  return *tween();
}
void RotateTo::Go() {
  // A rotation given with From stays fixed over repeated Prepares; otherwise each one starts from
  // the present rotation.
  if (_fromCurrentRotation) _startRotation = TargetTransform().LocalRotation();
}
void RotateTo::Update(float t) {
  // A quaternion holds an orientation and no turn count, so a target of 360 degrees ends where 0
  // would. RotateBy is the kind that makes full turns.
  TargetTransform().SetLocalRotation(Quaternion::LerpUnclamped(_startRotation, _targetRotation, t));
}

// ---- ScaleTo ----

ScaleTo& ScaleTo::From(Vector3 fromScale) {
  _startScale = fromScale;
  _fromCurrent = false;
  return *this;
}
ScaleTo& ScaleTo::To(Vector3 target) {
  _targetScale = target;
  return *this;
}
void ScaleTo::Go() {
  const bool matrixOn = tween()->enableMatrix();
  if (_fromCurrent) {
    _fromValue = TargetTransform().LocalScale();
  } else {
    _fromValue = matrixOn ? tween()->matrix().MultiplyPoint3x4(_startScale) : _startScale;
  }
  _toValue = matrixOn ? tween()->matrix().MultiplyVector(_targetScale) : _targetScale;
}
void ScaleTo::Update(float t) { TargetTransform().SetLocalScale(_fromValue + (_toValue - _fromValue) * t); }

// ---- ValueTo ----

void ValueTo::Setup(float from, float to, std::function<void(float)> onValueUpdate) {
  _from = from;
  _to = to;
  _onValueUpdate = std::move(onValueUpdate);
}
void ValueTo::FromTo(float from, float to) {
  _from = from;
  _to = to;
  // Drops the callback of an earlier Setup, after which Update does nothing until Setup supplies
  // another.
  _onValueUpdate.Reset();
}
void ValueTo::Update(float t) {
  if (_onValueUpdate) _onValueUpdate(_from + (_to - _from) * t);
}

// ---- WayPointsMove ----

void WayPointsMove::Update(float t) {
  // Without way points the position is left untouched.
  if (WayPoints* w = _wayPoints.Get()) TargetTransform().SetPosition(w->Eval(t));
}

// ---- AnchorTo ----

AnchorTo& AnchorTo::From(Vector2 fromPos) {
  _fromPos = fromPos;
  _fromCurrent = false;
  return *this;
}
AnchorTo& AnchorTo::To(Vector2 targetPos) {
  _toPos = targetPos;
  return *this;
}
void AnchorTo::Go() {
  const bool matrixOn = tween()->enableMatrix();
  const engine::Matrix4x4& m = tween()->matrix();
  if (_fromCurrent) {
    _startPos = TargetRect("AnchorTo").AnchoredPosition();
  } else {
    // The 2D point is lifted to z = 0 for the matrix, translation included, and the resulting z is
    // dropped. This branch does not look up the rect transform, so a missing one is first reported
    // by Update.
    _startPos = matrixOn ? m.MultiplyPoint3x4({_fromPos.x, _fromPos.y, 0.0f}).XY() : _fromPos;
  }
  _endPos = matrixOn ? m.MultiplyPoint3x4({_toPos.x, _toPos.y, 0.0f}).XY() : _toPos;
}
void AnchorTo::Update(float t) { TargetRect("AnchorTo").SetAnchoredPosition(_startPos + (_endPos - _startPos) * t); }

// ---- BezierMove ----

void BezierMove::Update(float t) {
  // Looked up before the segment list is checked, so a missing rect transform raises an error even
  // when no list is set.
  engine::RectTransform& rt = TargetRect("BezierMove");
  if (_beziers) rt.SetPosition(_beziers->Eval(t));
}

// ---- Circle ----

Circle& Circle::SetCenter(Vector2 center) {
  _center = center;
  return *this;
}
Circle& Circle::SetRadius(float radius) {
  _radius = radius;
  return *this;
}
Circle& Circle::From(float fromDegree) {
  _fromDegree = fromDegree;
  return *this;
}
Circle& Circle::To(float to) {
  _toDegree = to;
  return *this;
}
// Angles are turned into radians and interpolated, so a span above 360 degrees makes several
// rounds. With centre (0, 0), radius 100 and 0 to 360 degrees, t = 0.25 gives 90 degrees, about
// (0, 100). Local z is set to 0.
void Circle::Update(float t) {
  constexpr float k = 0.017453292f;
  const float from = _fromDegree * k, to = _toDegree * k;
  const float a = from + (to - from) * t;
  TargetTransform().SetLocalPosition(
      {_center.x + std::cos(a) * _radius, _center.y + std::sin(a) * _radius, 0.0f});
}

// ---- RectTransformSize ----

void RectTransformSize::Go() { _fromSize = TargetRect("RectTransformSize").SizeDelta(); }

void RectTransformSize::Update(float t) {
  engine::RectTransform& rt = TargetRect("RectTransformSize");
  const Vector2 v = Vector2::LerpUnclamped(_fromSize, _toSize, Clamp01(t));
  // The restriction names the dimension that is held. From (100, 50) to (200, 80) at t = 0.5,
  // Height gives (150, 50), Width (100, 65) and None (150, 65).
  switch (_restriction) {
    case Restriction::Height:
      rt.SetSizeDelta({v.x, _fromSize.y});
      break;
    case Restriction::Width:
      rt.SetSizeDelta({_fromSize.x, v.y});
      break;
    default:
      rt.SetSizeDelta(v);
      break;
  }
}

}  // namespace UAnimation
