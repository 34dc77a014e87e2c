/*
 * Keeps the GLSL text of three programs and puts it together for a dialect and a set of features.
 * The shadow program lays down depth as the sun sees it, the lit program shades meshes with sun,
 * sky and ground light and looks that depth up, and the sprite program draws flat shapes from
 * distances. The shadow vertex stage reads position and matrix rows from the same attribute
 * locations as the lit one, so one vertex layout can feed both. Changing a location in one means
 * changing it in the other.
 */
#include "engine/render/gl/shader_sources.h"

#include <sstream>

namespace Platform::Gl {
namespace {

// Shared by every stage: default precisions (ignored by desktop GLSL, required by ES for these types).
constexpr const char* kPrelude = R"(precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;
precision highp samplerCube;
)";

// Meshes drawn in the world: one instance per renderer, carrying its placement and its material's look.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Rows of the instance's local-to-world matrix (its last row is always 0 0 0 1).
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
// Self-lit share, glossiness, reflectivity, unused.
layout(location = 7) in vec4 iSurface;
// Floor tiles: the colour of every other tile, and the tiles' size in world units (0: no tiles).
layout(location = 8) in vec4 iTiles;

uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
// World units to push a point along its normal before looking it up in the shadow map (against acne).
uniform float uShadowNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vSurface;
out vec4 vTiles;
out vec4 vShadowCoord;

void main() {
  vec4 local = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, local), dot(iRow1, local), dot(iRow2, local));
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
  vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
  vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  // The cofactor matrix keeps normals square to their surfaces under any scale; a mirroring scale turns
  // it inside out, which the determinant's sign undoes.
  mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float handedness = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
  vec3 normal = normalize(cofactor * aNormal * handedness);
  vWorld = world;
  vNormal = normal;
  vUv = aUv;
  vColor = iColor;
  vSurface = iSurface;
  vTiles = iTiles;
  vShadowCoord = uShadowMatrix * vec4(world + normal * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The shadow is looked up only where the surface faces the sun, which spares the four taps on
// faces that get no sunlight anyway. With strength 0.6 and a visibility of 0.5 the sun keeps
// mix(1, 0.5, 0.6) = 0.7 of its light. Points beside the map or past its far end count as lit.
// Gloss both brightens the highlight and narrows it: at 0.5 the exponent is 52. The self-lit mix
// comes last, so a share of 1 shows the plain base colour whatever the light and the reflection
// added.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vSurface;
in vec4 vTiles;
in vec4 vShadowCoord;

// Towards the sun, unit length.
uniform vec3 uSunDirection;
// The sun's colour times its intensity.
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uEye;
uniform sampler2DShadow uShadowMap;
#ifdef TEXTURED
uniform sampler2D uMainTex;
#endif
#ifdef REFLECTIVE
uniform samplerCube uCube;
#endif

out vec4 fragColor;

// How much of the sun reaches this point: four filtered taps on a rotated grid give a soft edge.
float SunVisibility() {
  vec3 p = vShadowCoord.xyz / vShadowCoord.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  vec2 t = uShadowTexel;
  float lit = texture(uShadowMap, vec3(p.xy + vec2(-0.6, -1.6) * t, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(1.6, -0.6) * t, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.6, 1.6) * t, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(-1.6, 0.6) * t, p.z));
  return lit * 0.25;
}

// Tiles laid in world space on surfaces facing up: every other tile in the second colour, each a shade of its
// own, with darker grout between them, its lines kept about a pixel soft at any distance.
vec3 Tiled(vec3 base, vec3 n) {
  vec2 p = vWorld.xz / vTiles.w;
  vec2 cell = floor(p);
  vec3 color = mod(cell.x + cell.y, 2.0) < 0.5 ? base : vTiles.rgb;
  color *= 0.95 + 0.1 * fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
  vec2 f = fract(p);
  vec2 edge = min(f, 1.0 - f);
  vec2 blur = fwidth(p);
  float grout = 1.0 - smoothstep(0.025, 0.025 + blur.x, edge.x) * smoothstep(0.025, 0.025 + blur.y, edge.y);
  // Far off, where a tile is a few pixels, the pattern fades to its mean.
  float fade = smoothstep(0.08, 0.25, max(blur.x, blur.y));
  vec3 tiled = mix(color, color * 0.72, grout);
  vec3 mean = mix(base, vTiles.rgb, 0.5) * 0.95;
  return n.y > 0.5 ? mix(tiled, mean, fade) : base;
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor;
  if (vTiles.w > 0.0) base.rgb = Tiled(base.rgb, n);
#ifdef TEXTURED
  base *= texture(uMainTex, vUv);
#endif
  float sun = max(dot(n, uSunDirection), 0.0);
  if (sun > 0.0) sun *= mix(1.0, SunVisibility(), uShadowStrength);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 color = base.rgb * (ambient + uSunColor * sun);
  vec3 toEye = normalize(uEye - vWorld);
  float gloss = vSurface.y;
  if (gloss > 0.0) {
    vec3 halfway = normalize(uSunDirection + toEye);
    color += uSunColor * (sun * gloss * pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, gloss)));
  }
#ifdef REFLECTIVE
  color = mix(color, texture(uCube, reflect(-toEye, n)).rgb, vSurface.z);
#endif
  color = mix(color, base.rgb, vSurface.x);
  fragColor = vec4(color, base.a);
}
)";

// Depth from the sun; only positions matter.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;

uniform mat4 uViewProjection;

void main() {
  vec4 local = vec4(aPosition, 1.0);
  gl_Position = uViewProjection * vec4(dot(iRow0, local), dot(iRow1, local), dot(iRow2, local), 1.0);
}
)";

// Depth is written without any help from the fragment stage, but OpenGL ES does not link a program
// that lacks one, hence the empty main.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Flat shapes with soft edges: the HUD's panels and text, the floating labels, particles and guide lines.
// Shape modes: 0 a rounded rectangle, 1 a glyph from the distance atlas, 2 a rounded rectangle cut to a
// clockwise sector from the top, 3 a rounded rectangle showing an image.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
// The point relative to the shape's centre, in the units of the shape's size.
layout(location = 3) in vec2 aLocal;
// Half width, half height, corner radius, mode.
layout(location = 4) in vec4 aShape;
// Sector fill (mode 2) or outline width in distance units (mode 1).
layout(location = 5) in vec2 aExtra;

uniform mat4 uViewProjection;

out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec2 vExtra;

void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vExtra = aExtra;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// For glyphs 0.5 in the atlas is the edge of the ink; an outline of 0.2 moves a second edge out to
// 0.3 and fills the gap with a dark rim, and dividing by alpha keeps the colour unmultiplied.
// Other modes use a rounded box's signed distance, negative inside: with half size 10 by 5 and
// radius 2, the point (10, 0) gives q = (2, -3) and distance 0, so half coverage. In sectors
// atan(x, y) counts clockwise from the top: straight right is 0.25 of a turn, straight left 0.75.
constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec2 vExtra;

uniform sampler2D uAtlas;
uniform sampler2D uImage;

out vec4 fragColor;

void main() {
  int mode = int(vShape.w + 0.5);
  vec4 color = vColor;
  if (mode == 1) {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.002);
    float ink = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - vExtra.y;
    float outline = vExtra.y > 0.0 ? smoothstep(edge - w, edge + w, d) * 0.6 : 0.0;
    float alpha = ink + outline * (1.0 - ink);
    if (alpha <= 0.0) discard;
    vec3 rim = color.rgb * 0.2;
    color = vec4((color.rgb * ink + rim * outline * (1.0 - ink)) / alpha, color.a * alpha);
  } else {
    vec2 q = abs(vLocal) - vShape.xy + vShape.z;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    float aa = max(fwidth(dist), 1e-5);
    color.a *= clamp(0.5 - dist / aa, 0.0, 1.0);
    if (mode == 2) {
      float turn = fract(atan(vLocal.x, vLocal.y) / 6.2831853 + 1.0);
      if (turn > vExtra.x) discard;
    }
    if (mode == 3) color *= texture(uImage, vUv);
  }
  if (color.a <= 0.0) discard;
  fragColor = color;
}
)";

}  // namespace

// The four variants are all the combinations of the two switches the fragment body tests, so a
// variant without a texture or a reflection declares no sampler for it.
const ShaderProgramSource& LitProgram() {
  static const ShaderProgramSource source{
      "lit", kLitVertex, kLitFragment, {"", "TEXTURED", "REFLECTIVE", "TEXTURED REFLECTIVE"}};
  return source;
}

const ShaderProgramSource& ShadowProgram() {
  // Depth does not depend on the material's look, so the plain variant is enough.
  static const ShaderProgramSource source{"shadow", kShadowVertex, kShadowFragment, {""}};
  return source;
}

// The shape mode travels with the vertices instead of being a define, so panels, glyphs and
// sectors can follow each other in one draw without a change of program.
const ShaderProgramSource& SpriteProgram() {
  static const ShaderProgramSource source{"sprite", kSpriteVertex, kSpriteFragment, {""}};
  return source;
}

// The pointers lead to function-local statics, built on first use and kept until the program ends,
// so callers may hold on to them.
std::vector<const ShaderProgramSource*> AllPrograms() { return {&LitProgram(), &ShadowProgram(), &SpriteProgram()}; }

// For Es300 and "TEXTURED REFLECTIVE" the text is the 300 es version line, "#define TEXTURED 1",
// "#define REFLECTIVE 1", the precisions and then the body.
std::string ShaderText(Dialect dialect, std::string_view features, std::string_view body) {
  std::ostringstream text;
  // GLSL wants the version directive ahead of everything but blanks and comments, so nothing may
  // be written before it.
  text << (dialect == Dialect::Es300 ? "#version 300 es\n" : "#version 330 core\n");
  std::istringstream names{std::string(features)};
  // Reading by words splits at any run of spaces, and an empty feature set yields no define at
  // all.
  for (std::string name; names >> name;) text << "#define " << name << " 1\n";
  text << kPrelude << body;
  return text.str();
}

}  // namespace Platform::Gl
