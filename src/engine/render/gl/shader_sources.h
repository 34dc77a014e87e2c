#pragma once
// The renderer's shaders. Every body is written in the subset shared by desktop GLSL 3.30 and GLSL ES 3.00,
// so a shader for either is the body under that dialect's version line (and any feature defines).
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Gl {

enum class Dialect { Desktop330, Es300 };

struct ShaderProgramSource {
  const char* name;
  const char* vertex;
  const char* fragment;
  // The feature sets (space-separated define names) the program is built with; "" is the plain one.
  std::vector<std::string> variants;
};

// Every program the renderer builds.
const ShaderProgramSource& LitProgram();
const ShaderProgramSource& ShadowProgram();
const ShaderProgramSource& SpriteProgram();
std::vector<const ShaderProgramSource*> AllPrograms();

// The text handed to the compiler: the dialect's version line, one #define per feature, then the body.
std::string ShaderText(Dialect dialect, std::string_view features, std::string_view body);

}  // namespace Platform::Gl
