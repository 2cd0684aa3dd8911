/*
 * Stores one corner and a size, and derives the edges on demand. A negative size is allowed: the
 * edge getters swap ends, so Contains and Overlaps see ordered edges, while Position and Size
 * return the raw fields. Integer edge sums and differences wrap on overflow.
 */
#pragma once
// An axis-aligned rectangle of ints: position (its minimum corner) and size.

#include <string>

#include "platform/engine/math/vector2_int.h"

namespace engine {

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
  constexpr RectInt(Vector2Int position, Vector2Int size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  // With x = 10 and width = -4, xMin is 6 and xMax is 10.
  constexpr int xMin() const { return width < 0 ? WrapAdd(x, width) : x; }
  constexpr int yMin() const { return height < 0 ? WrapAdd(y, height) : y; }
  constexpr int xMax() const { return width < 0 ? x : WrapAdd(x, width); }
  constexpr int yMax() const { return height < 0 ? y : WrapAdd(y, height); }
  constexpr Vector2Int Position() const { return {x, y}; }
  constexpr Vector2Int Size() const { return {width, height}; }
  constexpr Vector2Int Min() const { return {xMin(), yMin()}; }
  constexpr Vector2Int Max() const { return {xMax(), yMax()}; }
  Vector2 Center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  // If max lies below min, the size is stored as negative.
  void SetMinMax(Vector2Int min, Vector2Int max) {
    x = min.x;
    y = min.y;
    width = WrapSub(max.x, min.x);
    height = WrapSub(max.y, min.y);
  }

  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vector2Int p) const { return p.x >= xMin() && p.y >= yMin() && p.x < xMax() && p.y < yMax(); }
  constexpr bool Overlaps(const RectInt& o) const {
    // Strict comparisons: spans 0 to 4 and 4 to 8 only touch, so they do not overlap.
    return o.xMin() < xMax() && o.xMax() > xMin() && o.yMin() < yMax() && o.yMax() > yMin();
  }

  constexpr bool operator==(const RectInt&) const = default;
  std::string ToString() const;
};

}  // namespace engine
