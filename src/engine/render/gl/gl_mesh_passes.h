#pragma once
// Drawing batches of meshes: into the shadow map (depth only, one draw per geometry) and into a picture, lit
// by the sun with its shadows, the sky and ground light, images and cube-map reflections.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/gl/camera_math.h"
#include "engine/render/gl/draw_batches.h"
#include "engine/render/gl/gl_cube_targets.h"
#include "engine/render/gl/gl_handles.h"
#include "engine/render/gl/gl_meshes.h"
#include "engine/render/gl/gl_shadow_map.h"
#include "engine/render/gl/gl_textures.h"
#include "engine/render/gl/sun_light.h"

namespace Platform::Gl {

class MeshPasses {
 public:
  MeshPasses();

  // Hands the frame's instances to the GPU; every draw below reads them.
  void Upload(const std::vector<Instance>& instances);
  // Draws the opaque batches' depth into the shadow map, pushed back a little; returns the number of draws.
  int DrawShadows(const ShadowMap& map, const DrawBatches& all, const std::vector<DrawBatch>& batches);

  // How the lit passes of a frame see the light.
  struct Lighting {
    SunLight sun;
    const ShadowMap& shadowMap;
    // Whether the shadow map holds this frame's shadows (it stays bound either way).
    bool shadows = false;
  };
  // Draws the opaque or the see-through batches into the bound picture. A cube target being drawn into is not
  // sampled meanwhile. Returns the number of draws.
  int DrawLit(const View& view, const Lighting& lighting, const DrawBatches& all, const std::vector<DrawBatch>& batches,
              bool transparent, const CubeRenderTarget* drawing, ImageTextures& images, const CubeTargets& cubes);

  // Shader programs built so far: the plain lit and the shadow programs at once, the lit program's variants for
  // images and reflections the first time a surface needs them.
  int ProgramsBuilt() const { return programsBuilt_; }

 private:
  struct LitShader {
    Program program;
    GLint viewProjection = -1, shadowMatrix = -1, shadowNormalOffset = -1, sunDirection = -1, sunColor = -1,
          skyColor = -1, groundColor = -1, shadowStrength = -1, shadowTexel = -1, eye = -1;
    // The pass whose view and light the uniforms hold.
    int pass = -1;
  };
  static LitShader MakeLitShader(std::string_view features);
  // The lit program with a surface's features, built on first use.
  LitShader& LitFor(const SurfaceKind& surface);
  void UseLit(LitShader& shader, const View& view, const Lighting& lighting);
  void DrawInstances(const GeometryKey& geometry, size_t first, size_t count);

  std::array<std::optional<LitShader>, 4> lit_;
  std::array<bool, 4> failed_{};
  Program shadowProgram_;
  int programsBuilt_ = 0;
  GLint shadowViewProjection_ = -1;
  Buffer instances_;
  MeshCache meshes_;
  int pass_ = 0;
};

}  // namespace Platform::Gl
