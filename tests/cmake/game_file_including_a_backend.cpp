// A game file that reaches past the renderer's interface into its OpenGL backend: the include check refuses it.
#include "engine/core/engine.h"
#include "engine/render/gl/camera_math.h"
