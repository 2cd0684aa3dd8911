/*
 * Evaluates paths in three layers: WayPoints turns its points into a BezierList, the list picks
 * the segment for t, and Bezier blends that segment's four control points. Results stay in the
 * object's local space until WayPoints::Eval applies the transform. The points must be in place
 * before beziers() first runs, since the list it builds is kept.
 */
#include "tween/object/bezier.h"

#include <cmath>

#include "platform/engine/objects/transform.h"
#include "platform/engine/reflection/type_builder.h"

namespace UAnimation {

using engine::Vector3;

Vector3 Bezier::Eval(float t) const {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const float u = 1.0f - t;
  // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  return _from * (u * u * u) + _fromTargent * (3.0f * t * u * u) + _toTargent * (3.0f * t * t * u) + _to * (t * t * t);
}

Vector3 BezierList::Eval(float t) const {
  const int count = Count();
  if (count == 0) return Vector3::Zero();
  if (!(t >= 0.0f)) return _beziers.front().Eval(0.0f);  // below 0, or NaN
  const float s = 1.0f / static_cast<float>(count);
  const float q = std::trunc(t / s);
  // Tested as a float, before the cast, because converting a value too large for size_t is
  // undefined. With two segments, t = 1 gives q = 2 and lands here.
  if (!(q <= static_cast<float>(count - 1))) return _beziers.back().Eval(1.0f);
  const auto i = static_cast<size_t>(q);
  // The remainder is scaled back to [0, 1]: with two segments, t = 0.75 gives i = 1 and 0.25 * 2 =
  // 0.5.
  return _beziers[i].Eval(std::fmod(t, s) * static_cast<float>(count));
}

const engine::TypeInfo* BezierList::GetTypeInfo() const { return engine::TypeRegistry::Of<BezierList>(); }

const std::shared_ptr<BezierList>& WayPoints::beziers() {
  if (!_bezierList) {
    std::vector<Bezier> segments;
    for (size_t i = 1; i < _positions.size(); ++i) {
      const Point& a = _positions[i - 1];
      const Point& b = _positions[i];
      // The handles go in unchanged, so they are positions in the object's space, not offsets from
      // their point.
      segments.emplace_back(a.position, a.rightTargent, b.position, b.leftTargent);
    }
    _bezierList = std::make_shared<BezierList>(std::move(segments));
  }
  return _bezierList;
}

Vector3 WayPoints::Eval(float t) {
  if (_positions.empty()) return Vector3::Zero();
  // A single point makes no segment, and an empty list would evaluate to the origin, so its
  // position is used directly.
  const Vector3 local = _positions.size() >= 2 ? beziers()->Eval(t) : _positions.front().position;
  return GetTransform()->LocalToWorldMatrix().MultiplyPoint3x4(local);
}

const engine::TypeInfo& WayPoints::RegisterType() {
  // The static locals run each registration once, on the first call.
  static const engine::TypeInfo& point = engine::TypeBuilder<Point>("UAnimation.WayPoints.Point")
                                             .ValueType()
                                             .Field("position", &Point::position)
                                             .Field("leftTargent", &Point::leftTargent)
                                             .Field("rightTargent", &Point::rightTargent)
                                             .Serialized("position", &Point::position)
                                             .Serialized("leftTargent", &Point::leftTargent)
                                             .Serialized("rightTargent", &Point::rightTargent)
                                             .Done();
  (void)point;
  static const engine::TypeInfo& type = engine::TypeBuilder<WayPoints>("UAnimation.WayPoints")
                                            .Base<engine::Behaviour>()
                                            .Serialized("_positions", &WayPoints::_positions)
                                            .ReadOnly("beziers", [](WayPoints& w) { return w.beziers(); })
                                            .Method("Eval", &WayPoints::Eval, {"t"})
                                            .Done();
  return type;
}

}  // namespace UAnimation
