#include "foundation/vectors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rotation.h"

namespace Utility::Vectors {

namespace Vector3Extensions {

Vector3 X(float v) { return {v, 0, 0}; }
Vector3 X(int v) { return X(static_cast<float>(v)); }
Vector3 X(Vector3 v) { return {v.x, 0, 0}; }
Vector3 Y(float v) { return {0, v, 0}; }
Vector3 Y(int v) { return Y(static_cast<float>(v)); }
Vector3 Y(Vector3 v) { return {0, v.y, 0}; }
Vector3 Z(float v) { return {0, 0, v}; }
Vector3 Z(int v) { return Z(static_cast<float>(v)); }
Vector3 Z(Vector3 v) { return {0, 0, v.z}; }
Vector3 XY(float v) { return {v, v, 0}; }
Vector3 XY(int v) { return XY(static_cast<float>(v)); }
Vector3 XY(Vector3 v) { return {v.x, v.y, 0}; }
Vector3 XZ(float v) { return {v, 0, v}; }
Vector3 XZ(int v) { return XZ(static_cast<float>(v)); }
Vector3 XZ(Vector3 v) { return {v.x, 0, v.z}; }
Vector3 YZ(float v) { return {0, v, v}; }
Vector3 YZ(int v) { return YZ(static_cast<float>(v)); }
Vector3 YZ(Vector3 v) { return {0, v.y, v.z}; }
Vector3 XYZ(float v) { return {v, v, v}; }
Vector3 XYZ(int v) { return XYZ(static_cast<float>(v)); }
Vector3 XYZ(std::tuple<float, float, float> t) { return {std::get<0>(t), std::get<1>(t), std::get<2>(t)}; }

float Pass(float v) { return v; }

Vector3 Multiply(Vector3 v, Vector3 s) { return v * s; }
Vector3 Multiply(Vector3 v, float x, float y, float z) { return v * Vector3(x, y, z); }
Vector3 Divide(Vector3 v, Vector3 s) { return v / s; }
Vector3 Divide(Vector3 v, float x, float y, float z) { return v / Vector3(x, y, z); }

float Minimum(Vector3 v) {
  float result = v.x;
  if (v.y < result) result = v.y;
  if (v.z < result) result = v.z;
  return result;
}

float Maximum(Vector3 v) {
  float result = v.x;
  if (v.y > result) result = v.y;
  if (v.z > result) result = v.z;
  return result;
}

Vector3 SmoothStep(Vector3 from, Vector3 to, float step) {
  // Fixes one axis's target and returns a function of the start value alone, the shape Map calls.
  // The inner lambda copies target and step, so it stays valid after this call returns.
  const auto towards = [step](float target) {
    return [target, step](float start) {
      const float t = std::clamp(step, 0.0f, 1.0f);
      // The blend weight 3t^2 - 2t^3. For step 0.25 it is 0.1875 - 0.03125 = 0.15625, so an axis
      // going from 0 to 8 yields 1.25.
      const float s = t * (3 * t) + t * (t * (-2 * t));
      return target * s + (1 - s) * start;
    };
  };
  return Map(from, towards(to.x), towards(to.y), towards(to.z));
}

// The height is dropped; V3D(V2D(v), v.y) restores the original vector.
Vector2 V2D(Vector3 v) { return {v.x, v.z}; }

Quaternion FromEuler(Vector3 v) {
  // Pi / 180, since the platform call takes radians: 90 degrees become about 1.5708.
  constexpr float kDegreesToRadians = 0.017453292f;
  return Platform::FromEulerRadians(v * kDegreesToRadians);
}

Vector3 ClampTo(Vector3 v, float magnitude) {
  const float squaredLength = v.x * v.x + v.y * v.y + v.z * v.z;
  // Comparing squares spares short vectors the root. A zero vector also leaves here when magnitude
  // is 0 or more, so the division below does not meet a zero length.
  if (squaredLength <= magnitude * magnitude) return v;
  const float length = std::sqrt(squaredLength);
  // Scales to unit length, then to magnitude: (3, 0, 4) limited to 2 has length 5 and becomes
  // (1.2, 0, 1.6).
  return {v.x / length * magnitude, v.y / length * magnitude, v.z / length * magnitude};
}

}  // namespace Vector3Extensions

namespace Vector2Extensions {

Vector2 X(Vector2 v) { return {v.x, 0}; }
Vector2 Y(Vector2 v) { return {0, v.y}; }
Vector3 XY(Vector2 v) { return {v.x, v.y, 0}; }
Vector3 XZ(Vector2 v) { return {v.x, 0, v.y}; }
Vector3 YZ(Vector2 v) { return {0, v.y, v.x}; }
Vector2 XY(std::pair<float, float> t) { return {t.first, t.second}; }

Vector2 Multiply(Vector2 v, Vector2 s) { return v * s; }
Vector2 Multiply(Vector2 v, float x, float y) { return v * Vector2(x, y); }
Vector2 Divide(Vector2 v, Vector2 s) { return v / s; }
Vector2 Divide(Vector2 v, float x, float y) { return v / Vector2(x, y); }

float Minimum(Vector2 v) { return v.x < v.y ? v.x : v.y; }
float Maximum(Vector2 v) { return v.x > v.y ? v.x : v.y; }

Vector3 V3D(Vector2 v, float yPos) { return {v.x, yPos, v.y}; }

}  // namespace Vector2Extensions

}  // namespace Utility::Vectors
