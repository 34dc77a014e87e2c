#include "engine/render/gl/gl_mesh_passes.h"

#include <fmt/format.h>

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/render/gl/gl_program.h"

namespace Platform::Gl {

MeshPasses::LitShader MeshPasses::MakeLitShader(std::string_view features) {
  LitShader s;
  s.program = BuildProgram(LitProgram(), features);
  const Program& p = s.program;
  s.viewProjection = UniformAt(p, "uViewProjection");
  s.shadowMatrix = UniformAt(p, "uShadowMatrix");
  s.shadowNormalOffset = UniformAt(p, "uShadowNormalOffset");
  s.sunDirection = UniformAt(p, "uSunDirection");
  s.sunColor = UniformAt(p, "uSunColor");
  s.skyColor = UniformAt(p, "uSkyColor");
  s.groundColor = UniformAt(p, "uGroundColor");
  s.shadowStrength = UniformAt(p, "uShadowStrength");
  s.shadowTexel = UniformAt(p, "uShadowTexel");
  s.eye = UniformAt(p, "uEye");
  glUseProgram(p.get());
  glUniform1i(UniformAt(p, "uShadowMap"), 0);
  glUniform1i(UniformAt(p, "uMainTex"), 1);
  glUniform1i(UniformAt(p, "uCube"), 2);
  return s;
}

// Every frame draws with the plain lit program and, in the sun, the shadow program: they are built at once, so
// that a renderer that cannot build them is never made. The others wait for a surface that needs them.
MeshPasses::MeshPasses() : shadowProgram_(BuildProgram(ShadowProgram(), "")), instances_(MakeBuffer()) {
  shadowViewProjection_ = UniformAt(shadowProgram_, "uViewProjection");
  lit_[0] = MakeLitShader(LitProgram().variants[0]);
  programsBuilt_ = 2;
}

MeshPasses::LitShader& MeshPasses::LitFor(const SurfaceKind& surface) {
  // The variants in the order LitProgram lists them: plain, textured, reflective, both.
  const size_t variant = (surface.Textured() ? 1 : 0) + (surface.Reflective() ? 2 : 0);
  if (!lit_[variant] && !failed_[variant]) {
    try {
      lit_[variant] = MakeLitShader(LitProgram().variants[variant]);
      ++programsBuilt_;
    } catch (const std::runtime_error& e) {
      // Said on stderr rather than in the game's log, whose lines must not depend on whether a window draws.
      fmt::print(stderr, "{}; its surfaces are drawn plain\n", e.what());
      failed_[variant] = true;
    }
  }
  return lit_[variant] ? *lit_[variant] : *lit_[0];
}

void MeshPasses::Upload(const std::vector<Instance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instances_.get());
  // A fresh store each frame, so the driver need not wait for draws still reading the last one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

void MeshPasses::DrawInstances(const GeometryKey& geometry, size_t first, size_t count) {
  const GpuMesh& mesh = meshes_.Get(geometry);
  glBindVertexArray(mesh.vertexArray.get());
  PointInstances(instances_.get(), first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
}

namespace {

// Whether a geometry is closed: seen from the sun its front faces cover all its back faces do, and lie nearer.
bool Closed(const GeometryKey& geometry) {
  return geometry.shape != Mesh::Shape::Plane && geometry.shape != Mesh::Shape::Quad;
}

}  // namespace

int MeshPasses::DrawShadows(const ShadowMap& map, const DrawBatches& all, const std::vector<DrawBatch>& batches) {
  map.Begin();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The offset keeps lit surfaces from shadowing themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // Closed shapes cast with their front faces alone (the sun's view does not mirror: see DrawLit); sheets cast
  // with both, so that they cast from either side.
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glUseProgram(shadowProgram_.get());
  glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(map.ViewProjection()));
  auto opaque = [&](const DrawBatch& b) { return !all.Surfaces()[static_cast<size_t>(b.surface)].transparent; };
  int draws = 0;
  for (size_t i = 0; i < batches.size();) {
    if (!opaque(batches[i])) {
      ++i;
      continue;
    }
    // Opaque batches of one geometry hold neighbouring copies: one draw covers them all.
    size_t count = batches[i].count;
    size_t next = i + 1;
    for (; next < batches.size() && batches[next].geometry == batches[i].geometry && opaque(batches[next]); ++next)
      count += batches[next].count;
    if (Closed(batches[i].geometry))
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    DrawInstances(batches[i].geometry, batches[i].first, count);
    ++draws;
    i = next;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
  return draws;
}

// Sets a lit program's view and light once a pass.
void MeshPasses::UseLit(LitShader& shader, const View& view, const Lighting& lighting) {
  glUseProgram(shader.program.get());
  if (shader.pass == pass_) return;
  shader.pass = pass_;
  const SunLight& sun = lighting.sun;
  glUniformMatrix4fv(shader.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform3fv(shader.sunDirection, 1, glm::value_ptr(sun.toSun));
  glUniform3fv(shader.sunColor, 1, glm::value_ptr(sun.color));
  glUniform3fv(shader.skyColor, 1, glm::value_ptr(sun.sky));
  glUniform3fv(shader.groundColor, 1, glm::value_ptr(sun.ground));
  glUniform3fv(shader.eye, 1, glm::value_ptr(view.eye));
  glUniform1f(shader.shadowStrength, lighting.shadows ? sun.shadowStrength : 0.0f);
  const ShadowMap& map = lighting.shadowMap;
  const glm::mat4 lookup = map.LookupMatrix();
  glUniformMatrix4fv(shader.shadowMatrix, 1, GL_FALSE, glm::value_ptr(lookup));
  glUniform1f(shader.shadowNormalOffset, map.TexelSize() * 1.5f);
  const float texel = 1.0f / static_cast<float>(map.Size());
  glUniform2f(shader.shadowTexel, texel, texel);
}

int MeshPasses::DrawLit(const View& view, const Lighting& lighting, const DrawBatches& all,
                        const std::vector<DrawBatch>& batches, bool transparent, const CubeRenderTarget* drawing,
                        ImageTextures& images, const CubeTargets& cubes) {
  ++pass_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Our triangles turn counter-clockwise about their outward normal, which is clockwise on the picture in a
  // view that does not mirror.
  glFrontFace(view.mirrored ? GL_CCW : GL_CW);
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, lighting.shadowMap.Texture());
  int draws = 0;
  for (const DrawBatch& batch : batches) {
    const SurfaceKind& surface = all.Surfaces()[static_cast<size_t>(batch.surface)];
    if (surface.transparent != transparent) continue;
    UseLit(LitFor(surface), view, lighting);
    if (surface.Textured()) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, images.Get(surface.image));
    }
    if (surface.Reflective()) {
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_CUBE_MAP,
                    surface.cube.get() == drawing ? cubes.Fallback() : cubes.TextureOf(surface.cube));
    }
    glActiveTexture(GL_TEXTURE0);
    DrawInstances(batch.geometry, batch.first, batch.count);
    ++draws;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  return draws;
}

}  // namespace Platform::Gl
