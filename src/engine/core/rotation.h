#pragma once
// Rotations as unit quaternions. World axes: +x right, +y up, +z forward; angles are degrees unless a name says
// radians. Euler angles (x, y, z) are applied z first, then x, then y.
#include "engine/core/math_types.h"

namespace Platform {

// Rotation for Euler angles in degrees: q = qy * qx * qz; a positive y angle turns +z towards +x.
Quaternion FromEulerDegrees(Vector3 degrees);
// Same as FromEulerDegrees, with the angles in radians.
Quaternion FromEulerRadians(Vector3 radians);
// Euler angles in degrees that FromEulerDegrees turns back into q; each angle lies in [0, 360).
Vector3 ToEulerDegrees(Quaternion q);
// Rotation by degrees about axis (any length; a zero axis gives the identity).
Quaternion AngleAxis(float degrees, Vector3 axis);
// Rotation whose +z points along forward and whose +y is as close to up as possible; identity for a zero forward.
Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
// Spherical blend from a (t = 0) to b (t = 1) the shortest way; t is clamped to 0..1.
Quaternion Slerp(Quaternion a, Quaternion b, float t);
// Normalised linear blend from a to b the shortest way; t is clamped to 0..1.
Quaternion Lerp(Quaternion a, Quaternion b, float t);
// Angle in degrees (0..180) of the rotation that takes a to b.
float Angle(Quaternion a, Quaternion b);
// Shortest rotation that turns direction from into direction to (any lengths; identity if either is zero).
Quaternion TurnBetween(Vector3 from, Vector3 to);
// The rotation that undoes q.
Quaternion Inverse(Quaternion q);
// Turns from towards to by at most maxDegrees without overshooting; a negative step leaves from unchanged.
Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees);

// Shortest signed difference b - a between two angles in degrees, in (-180, 180].
float AngleDifference(float a, float b);
// Moves current towards target by at most maxDelta degrees the short way round; returns target once within reach.
float StepAngleTowards(float current, float target, float maxDelta);
// Blends angle a towards b the short way round; t is clamped to 0..1.
float BlendAngle(float a, float b, float t);

}  // namespace Platform
