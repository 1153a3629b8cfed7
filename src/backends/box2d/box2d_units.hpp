// The one place where content units meet Box2D's metres, radians and kilograms.
// Box2D is tuned for objects of 0.1 to 10 m and moves a body at most 2 m a step, so a 36-unit tile
// is made about a metre across: 40 content units to the metre.
#pragma once

#include <box2d/b2_math.h>

#include <numbers>

#include "platform/geometry.hpp"

namespace tr::backends::box2d {

inline constexpr double kUnitsPerMetre = 40.0;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

inline float toMetres(double units) { return static_cast<float>(units / kUnitsPerMetre); }
inline double toUnits(float metres) { return static_cast<double>(metres) * kUnitsPerMetre; }

inline b2Vec2 toMetres(platform::Point p) { return {toMetres(p.x), toMetres(p.y)}; }
inline platform::Point toUnits(b2Vec2 v) { return {toUnits(v.x), toUnits(v.y)}; }

// Content rotation is clockwise in a y-down frame; Box2D's counter-clockwise angle in the same
// (unflipped) frame turns the same way on screen, so only the unit changes.
inline float toRadians(double degrees) { return static_cast<float>(degrees / kDegreesPerRadian); }
inline double toDegrees(float radians) { return static_cast<double>(radians) * kDegreesPerRadian; }

}  // namespace tr::backends::box2d
