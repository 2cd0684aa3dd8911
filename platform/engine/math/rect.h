#pragma once
// An axis-aligned rectangle of floats: position (its minimum corner) and size.

#include <string>

#include "platform/engine/math/vector2.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static constexpr Rect Zero() { return {}; }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // Moving one edge keeps the opposite edge where it is.
  void SetXMin(float v) { float xmax = xMax(); x = v; width = xmax - v; }
  void SetYMin(float v) { float ymax = yMax(); y = v; height = ymax - v; }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }

  constexpr Vector2 Position() const { return {x, y}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 Min() const { return {xMin(), yMin()}; }
  constexpr Vector2 Max() const { return {xMax(), yMax()}; }
  void SetPosition(Vector2 p) { x = p.x; y = p.y; }
  void SetSize(Vector2 s) { width = s.x; height = s.y; }
  void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }

  // Minimum edges inclusive, maximum edges exclusive (a negative size counts from the other side).
  bool Contains(Vector2 p) const;
  // Whether the interiors overlap (rectangles with negative sizes are normalised first).
  bool Overlaps(const Rect& o) const;
  Vector2 NormalizedToPoint(Vector2 n) const { return {x + width * n.x, y + height * n.y}; }
  Vector2 PointToNormalized(Vector2 p) const;

  constexpr bool operator==(const Rect&) const = default;
  std::string ToString() const;
};

}  // namespace engine
