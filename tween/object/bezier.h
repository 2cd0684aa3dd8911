#pragma once
// Curve helpers of the path actions: a cubic Bezier segment with absolute
// control points, a list of segments that share the normalised time equally,
// and the WayPoints component, whose points (local to its object) make one
// segment per neighbouring pair.

#include <memory>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/objects/component.h"

namespace engine {
class TypeInfo;
}

namespace UAnimation {

class Bezier {
 public:
  Bezier() = default;
  Bezier(engine::Vector3 from, engine::Vector3 fromTargent, engine::Vector3 to, engine::Vector3 toTargent)
      : _from(from), _fromTargent(fromTargent), _to(to), _toTargent(toTargent) {}
  // t is clamped to [0, 1].
  engine::Vector3 Eval(float t) const;

  engine::Vector3 _from, _fromTargent, _to, _toTargent;
};

class BezierList : public engine::HostObject {
 public:
  BezierList() = default;
  explicit BezierList(std::vector<Bezier> beziers) : _beziers(std::move(beziers)) {}
  int Count() const { return static_cast<int>(_beziers.size()); }
  // Each segment covers 1 / Count of the time. Below 0 (and for NaN) the
  // first segment's start, above 1 the last segment's end; no segments: the origin.
  engine::Vector3 Eval(float t) const;
  const std::vector<Bezier>& beziers() const { return _beziers; }

  const engine::TypeInfo* GetTypeInfo() const override;

 private:
  std::vector<Bezier> _beziers;
};

class WayPoints : public engine::Behaviour {
 public:
  struct Point {
    engine::Vector3 position;
    engine::Vector3 leftTargent{-1.0f, 0.0f, 0.0f};
    engine::Vector3 rightTargent{1.0f, 0.0f, 0.0f};
    bool operator==(const Point&) const = default;
  };

  std::vector<Point> _positions;

  // The segments, built once on first use (later edits of the points are not seen).
  const std::shared_ptr<BezierList>& beziers();
  // The world position at t: no points, the origin; one point, that point.
  engine::Vector3 Eval(float t);

  static const engine::TypeInfo& RegisterType();

 private:
  std::shared_ptr<BezierList> _bezierList;
};

}  // namespace UAnimation
