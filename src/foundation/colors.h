#pragma once
// Channel setters and hue/saturation/value access for colours. Channels are never clamped.
#include "engine/core/math_types.h"

namespace Utility::Colors {

namespace ColorExtensions {
using Platform::Color;

// A copy of c with one channel replaced.
Color R(Color c, float r);
Color G(Color c, float g);
Color B(Color c, float b);
Color A(Color c, float a);

// Hue (a fraction of a full turn, in [0, 1)), saturation and value of c's red, green and blue.
float H(Color c);
float S(Color c);
float V(Color c);

// c converted to hue, saturation and value with one of them replaced, and converted back; the result is opaque.
Color H(Color c, float h);
Color S(Color c, float s);
Color V(Color c, float v);
}  // namespace ColorExtensions

}  // namespace Utility::Colors
