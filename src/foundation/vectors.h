#pragma once
// Builders, projections and per-axis operations on 3-vectors and 2-vectors. Every operation returns a new value.
// The two groups share names (X, XY, Map, ...); callers name the group they mean.
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/math_types.h"

namespace Utility::Vectors {

// A function applied to one vector component.
template <typename F>
concept ComponentFunction = std::is_invocable_r_v<float, F&, float>;

namespace Vector3Extensions {
using Platform::Quaternion;
using Platform::Vector2;
using Platform::Vector3;

// From a scalar every named axis gets the value; from a vector the named axes are copied. Other axes are 0.
Vector3 X(float v);
Vector3 X(int v);
Vector3 X(Vector3 v);
Vector3 Y(float v);
Vector3 Y(int v);
Vector3 Y(Vector3 v);
Vector3 Z(float v);
Vector3 Z(int v);
Vector3 Z(Vector3 v);
Vector3 XY(float v);
Vector3 XY(int v);
Vector3 XY(Vector3 v);
Vector3 XZ(float v);
Vector3 XZ(int v);
Vector3 XZ(Vector3 v);
Vector3 YZ(float v);
Vector3 YZ(int v);
Vector3 YZ(Vector3 v);
Vector3 XYZ(float v);
Vector3 XYZ(int v);
Vector3 XYZ(std::tuple<float, float, float> t);

// (f(v.x), g(v.y), h(v.z)); each function is called once, in that order.
template <ComponentFunction F, ComponentFunction G, ComponentFunction H>
Vector3 Map(Vector3 v, F&& f, G&& g, H&& h) {
  const float x = f(v.x);
  const float y = g(v.y);
  const float z = h(v.z);
  return {x, y, z};
}

template <ComponentFunction F>
Vector3 Map(Vector3 v, F&& f) {
  return Map(v, f, f, f);
}

// Identity on one component, for the axes that Map leaves alone.
float Pass(float v);

Vector3 Multiply(Vector3 v, Vector3 s);
Vector3 Multiply(Vector3 v, float x, float y, float z);
// No guard against zero divisors.
Vector3 Divide(Vector3 v, Vector3 s);
Vector3 Divide(Vector3 v, float x, float y, float z);
// Smallest component; on ties the earlier axis wins.
float Minimum(Vector3 v);
// Largest component; on ties the earlier axis wins.
float Maximum(Vector3 v);
// Per-axis smooth (3t^2 - 2t^3) blend from `from` (step 0) to `to` (step 1); step is clamped to 0..1.
Vector3 SmoothStep(Vector3 from, Vector3 to, float step);
// Ground-plane projection (x, z).
Vector2 V2D(Vector3 v);
// Rotation for Euler angles in degrees.
Quaternion FromEuler(Vector3 v);
// v shortened to `magnitude` if it is strictly longer; otherwise v unchanged.
Vector3 ClampTo(Vector3 v, float magnitude);
}  // namespace Vector3Extensions

namespace Vector2Extensions {
using Platform::Vector2;
using Platform::Vector3;

Vector2 X(Vector2 v);
Vector2 Y(Vector2 v);
// (v.x, v.y, 0)
Vector3 XY(Vector2 v);
// (v.x, 0, v.y)
Vector3 XZ(Vector2 v);
// (0, v.y, v.x): y stays on y, x goes to z.
Vector3 YZ(Vector2 v);
// A 2-vector from a pair; pass a std::pair explicitly, since a braced pair also converts to Vector2.
Vector2 XY(std::pair<float, float> t);

// (f(v.x), g(v.y)); f is called before g.
template <ComponentFunction F, ComponentFunction G>
Vector2 Map(Vector2 v, F&& f, G&& g) {
  const float x = f(v.x);
  const float y = g(v.y);
  return {x, y};
}

template <ComponentFunction F>
Vector2 Map(Vector2 v, F&& f) {
  return Map(v, f, f);
}

Vector2 Multiply(Vector2 v, Vector2 s);
Vector2 Multiply(Vector2 v, float x, float y);
// No guard against zero divisors.
Vector2 Divide(Vector2 v, Vector2 s);
Vector2 Divide(Vector2 v, float x, float y);
// v.x if strictly smaller than v.y, otherwise v.y.
float Minimum(Vector2 v);
// v.x if strictly greater than v.y, otherwise v.y.
float Maximum(Vector2 v);
// Lifts a ground-plane point to height yPos: (v.x, yPos, v.y).
Vector3 V3D(Vector2 v, float yPos);
}  // namespace Vector2Extensions

}  // namespace Utility::Vectors
