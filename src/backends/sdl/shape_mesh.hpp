// Triangles for the display tree's shapes, in the shape's local units: outlines of rounded
// rectangles and circles, polygon triangulation, strokes of any width, and the sunbeam rays.
// Pure geometry, so the renderer only transforms and colours what comes out of here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.hpp"

namespace tr::platform::sdl {

// Points of a closed outline, clockwise on a y-down screen. `segmentsPerQuarter` sets curve detail.
std::vector<Point> circleOutline(Point centre, double radius, int segmentsPerQuarter);
std::vector<Point> roundedRectOutline(const Bounds& box, double radius, int segmentsPerQuarter);

// Curve detail for a radius that covers `pixelRadius` pixels on screen.
int segmentsForPixelRadius(double pixelRadius);

// Indices of triangles covering a simple polygon (ear clipping; convex is the easy case).
// Degenerate input (fewer than three distinct corners) gives no triangles.
std::vector<int> triangulate(const std::vector<Point>& polygon);

// Triangles (three points each) of a band `width` wide centred on the path, mitred corners.
std::vector<Point> strokeTriangles(const std::vector<Point>& path, bool closed, double width);

// One ray of a sunbeam fill: a wedge from the centre between two angles (radians), with its
// brightness as a share of the fill's opacity.
struct SunbeamRay {
  double startAngle, endAngle;
  double intensity;
};

// The rays for a seed. The same seed gives the same rays; a small change of seed moves them a
// little, so animating the seed makes them shimmer.
std::vector<SunbeamRay> sunbeamRays(double seed);
inline constexpr int kSunbeamRayCount = 14;
inline constexpr double kSunbeamBaseIntensity = 0.35;  // the glow between the rays

// Distance from `origin` along the unit direction `dir` to the outline (closed polygon that
// contains origin); 0 when the ray meets nothing.
double distanceToOutline(const std::vector<Point>& outline, Point origin, Point dir);

}  // namespace tr::platform::sdl
