/*
 * Affine arithmetic for placing nodes and mapping points. Composition and inversion treat the axes
 * as directions, which turn and scale but do not shift, and the origin as a point, which also
 * shifts.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Transform Transform::rotation(float degrees) {
    if (degrees == 0) return {};
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    Vec2 turn{std::cos(radians), std::sin(radians)};
    // The float cosine of 90 degrees is a tiny nonzero number; rounding makes it 0, so quarter
    // turns stay exact.
    if (std::fmod(degrees, 90.F) == 0) turn = {std::round(turn.x), std::round(turn.y)};
    return {{turn.x, -turn.y}, {turn.y, turn.x}, {}};
}

Transform Transform::operator*(const Transform& inner) const {
    const Transform linear{xAxis, yAxis, {}};
    return {linear(inner.xAxis), linear(inner.yAxis), (*this)(inner.origin)};
}

Transform Transform::inverse() const {
    // This divides by the determinant, so a map that flattens the plane, such as a scale of 0, has
    // no usable inverse.
    const float factor = 1 / (xAxis.x * yAxis.y - xAxis.y * yAxis.x);
    const Transform linear{Vec2{yAxis.y, -xAxis.y} * factor, Vec2{-yAxis.x, xAxis.x} * factor, {}};
    return linear * translation(origin * -1);
}

Rect Transform::bounds(const Rect& rect) const {
    const Vec2 across = xAxis * rect.size.width;
    const Vec2 up = yAxis * rect.size.height;
    // Only negative parts of the two edges move the lowest corner. A 4 by 2 rectangle at the
    // origin, turned by 90 degrees, has edges (0, -4) and (2, 0), so its bounds start at (0, -4)
    // and measure 2 by 4.
    const Vec2 toLowest{std::min(across.x, 0.F) + std::min(up.x, 0.F),
                        std::min(across.y, 0.F) + std::min(up.y, 0.F)};
    return {(*this)(rect.origin) + toLowest,
            {std::abs(across.x) + std::abs(up.x), std::abs(across.y) + std::abs(up.y)}};
}

}  // namespace engine
