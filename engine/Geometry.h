#pragma once

#include <cstdint>

namespace engine {

/// A point or an offset. In design points y grows upwards.
struct Vec2 {
    float x = 0;
    float y = 0;

    bool operator==(const Vec2&) const = default;
    constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
};

/// The point with these whole coordinates.
constexpr Vec2 pointAt(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

struct Size {
    float width = 0;
    float height = 0;

    bool operator==(const Size&) const = default;
    constexpr Vec2 centre() const { return {width / 2, height / 2}; }
};

constexpr Size sizeOf(int width, int height) {
    return {static_cast<float>(width), static_cast<float>(height)};
}

struct Rect {
    Vec2 origin;  ///< The corner with the smallest coordinates.
    Size size;

    static constexpr Rect around(Vec2 centre, Size size) { return {centre - size.centre(), size}; }

    bool operator==(const Rect&) const = default;
    constexpr Vec2 centre() const { return origin + size.centre(); }

    /// All four edges count as inside.
    constexpr bool contains(Vec2 point) const {
        return point.x >= origin.x && point.x <= origin.x + size.width && point.y >= origin.y &&
               point.y <= origin.y + size.height;
    }
};

/// An affine map: where the two unit vectors and the origin go.
struct Transform {
    Vec2 xAxis{1, 0};
    Vec2 yAxis{0, 1};
    Vec2 origin;

    static constexpr Transform translation(Vec2 offset) { return {.origin = offset}; }
    static constexpr Transform scaling(float x, float y) { return {{x, 0}, {0, y}, {}}; }
    /// Clockwise where y grows upwards. Quarter turns are exact.
    static Transform rotation(float degrees);

    bool operator==(const Transform&) const = default;
    constexpr Vec2 operator()(Vec2 point) const {
        return xAxis * point.x + yAxis * point.y + origin;
    }
    /// The map that applies `inner` first.
    Transform operator*(const Transform& inner) const;
    Transform inverse() const;
    /// The smallest upright rectangle around the image of `rect`.
    Rect bounds(const Rect& rect) const;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

constexpr Color BLACK{0, 0, 0};
constexpr Color WHITE{255, 255, 255};

}  // namespace engine
