#pragma once
// Editor guides: lines, wire boxes and spheres that components describe, frame by frame, for a development
// view (--guides). They are kept only while guides are switched on, and nothing reads them back but the
// renderer, so they never change what the game does. Each frame starts a fresh set.
#include <vector>

#include "engine/core/math_types.h"

namespace Platform::Guides {

struct Primitive {
  enum class Kind { Line, WireBox, Sphere };
  Kind kind = Kind::Line;
  // Line: from a to b. Wire box: centre a, edge lengths b (world axes). Sphere: centre a.
  Vector3 a{0, 0, 0};
  Vector3 b{0, 0, 0};
  float radius = 0;
  Color color{1, 1, 1, 1};
};

// Whether guides are collected (off unless switched on).
bool Enabled();
void SetEnabled(bool enabled);

// Each call adds one primitive to the current frame's set; without guides switched on it does nothing.
void Line(Vector3 from, Vector3 to, Color color);
// A line from `from` to from + direction.
void Ray(Vector3 from, Vector3 direction, Color color);
void WireBox(Vector3 centre, Vector3 size, Color color);
// A solid sphere.
void Sphere(Vector3 centre, float radius, Color color);

// The primitives added during the current frame, in the order they were added.
const std::vector<Primitive>& CurrentFrame();

}  // namespace Platform::Guides
