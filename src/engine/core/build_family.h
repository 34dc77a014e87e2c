#pragma once
// Which kind of build this is, as far as a session's outcome goes. The web build's C library rounds some maths
// functions (sin, cos, exp, log, pow, ...) differently from the native one's in the last bit, and a few
// levels later the game plays differently: a recording replays the same only on its own kind of build.
namespace Platform {

enum class BuildFamily { Native, Web };

BuildFamily ThisBuildFamily();
// "native" or "web".
const char* BuildFamilyName(BuildFamily family);

}  // namespace Platform
