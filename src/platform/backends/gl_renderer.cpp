// The OpenGL renderer of the engine's scene. A frame: the sun's shadow map, the cube-map faces cameras asked
// for, each camera's picture (meshes in instanced batches, particles, labels, guide lines), then the HUD, all
// into an off-screen picture that is copied to the window and kept for reading back.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "platform/backends/camera_math.h"
#include "platform/backends/draw_batches.h"
#include "platform/backends/font_file.h"
#include "platform/backends/gl_cube_targets.h"
#include "platform/backends/gl_frame_target.h"
#include "platform/backends/gl_meshes.h"
#include "platform/backends/gl_program.h"
#include "platform/backends/gl_shadow_map.h"
#include "platform/backends/gl_sprites.h"
#include "platform/backends/gl_textures.h"
#include "platform/backends/glyph_atlas.h"
#include "platform/backends/guide_sprites.h"
#include "platform/backends/hud_sprites.h"
#include "platform/backends/particle_system.h"
#include "platform/backends/scene_snapshot.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/renderer.h"
#include "platform/scene_node.h"
#include "platform/time.h"

namespace Platform {
namespace {

constexpr int kShadowMapSize = 2048;
// Shadows show up to this far from the camera.
constexpr float kShadowDistance = 32;
// The floor of the game's scenes: the shadowed part of a view ends where its sight meets it.
constexpr float kFloorHeight = 0;
// Things up to this far beyond the shadowed part, towards the sun, still cast shadows into it.
constexpr float kShadowReach = 30;
// Samples a pixel of the picture, for smooth edges. A software rasteriser pays for every sample on the CPU,
// more than the picture gains, so it draws one.
constexpr int kSamples = 4;
// The views batches are culled for: the first camera's, the sun's over the shadowed part of it, and one that
// keeps everything (cube-map faces look all around; further cameras look anywhere).
constexpr size_t kFirstCameraView = 0;
constexpr size_t kShadowView = 1;
constexpr size_t kEverythingView = 2;
// DrawFrame lists its volumes in the order of these indices, and Batches() is asked by them, so a
// new view needs its place in both.
constexpr size_t kViewCount = 3;
// Where nothing is drawn and no camera says otherwise.
constexpr Color kNoCameraColor{0.2f, 0.22f, 0.26f, 1};

// Needs a current context. A null name counts as hardware. The names are searched for inside the
// string, since drivers put more text around them.
bool IsSoftwareRasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

// The sun as the shaders take it.
struct Sun {
  Vector3 toSun;
  Vector3 color;
  Vector3 sky;
  Vector3 ground;
  float shadowStrength;
  bool shadows;
};

// The light's node looks along its rays (+Z), while toSun is the way back, hence the minus: the
// default travel (0.45, -0.8, 0.4) becomes about (-0.449, 0.799, -0.4). A null light takes the
// colours and strength of a default Light.
Sun SunOf(const Light* light) {
  static const Light defaults;
  const Light& l = light ? *light : defaults;
  // Without a light of its own, the scene is lit from high up behind the default view's left shoulder.
  const Vector3 travel = light ? light->Node().Rotation() * Vector3(0, 0, 1) : Vector3(0.45f, -0.8f, 0.4f);
  return {glm::normalize(-travel), Vector3(l.color) * l.intensity,           Vector3(l.skyColor),
          Vector3(l.groundColor),  std::clamp(l.shadowStrength, 0.0f, 1.0f), l.shadows};
}

// One viewpoint of a pass.
struct View {
  glm::mat4 viewProjection{1};
  Vector3 eye{0};
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  // Views that mirror the world turn the winding of front faces around.
  bool mirrored = false;
};

// Points go through the view matrix first, then the projection. Right and up are the camera's axes
// in the world, which DrawWorldSprites passes on for particles, labels and guides.
View CameraView(const Camera& camera, float aspect) {
  const Vector3 position = camera.Node().Position();
  const Quaternion rotation = camera.Node().Rotation();
  return {ProjectionMatrix(camera, aspect) * ViewMatrix(position, rotation), position, rotation * Vector3(1, 0, 0),
          rotation * Vector3(0, 1, 0), false};
}

// Square views of 90 degrees meet edge to edge, so six of them look all around the position. Of
// the camera only the clip distances count here, not its rotation.
View CubeView(const Camera& camera, Vector3 position, int face) {
  // Near must stay above 0 and far beyond near, or the projection breaks down: near 0 becomes
  // 0.001, and far 0 then becomes 0.001001.
  const float nearClip = std::max(camera.nearClip, 1e-3f);
  const glm::mat4 view = CubeFaceView(face, position);
  const glm::mat4 projection =
      glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, nearClip, std::max(camera.farClip, nearClip * 1.001f));
  // The matrix takes world axes to view axes, so its rows are the view's right and up in the
  // world; transposing makes them columns that can be picked. A negative determinant means the
  // view mirrors.
  const glm::mat3 basis(view);
  return {projection * view, position, glm::transpose(basis)[0], glm::transpose(basis)[1], glm::determinant(basis) < 0};
}

struct LitShader {
  Gl::Program program;
  GLint viewProjection = -1, shadowMatrix = -1, shadowNormalOffset = -1, sunDirection = -1, sunColor = -1,
        skyColor = -1, groundColor = -1, shadowStrength = -1, shadowTexel = -1, eye = -1;
  // The pass whose view and light the uniforms hold.
  int pass = -1;
};

LitShader MakeLitShader(std::string_view features) {
  LitShader s;
  s.program = Gl::BuildProgram(Gl::LitProgram(), features);
  const Gl::Program& p = s.program;
  s.viewProjection = Gl::UniformAt(p, "uViewProjection");
  s.shadowMatrix = Gl::UniformAt(p, "uShadowMatrix");
  s.shadowNormalOffset = Gl::UniformAt(p, "uShadowNormalOffset");
  s.sunDirection = Gl::UniformAt(p, "uSunDirection");
  s.sunColor = Gl::UniformAt(p, "uSunColor");
  s.skyColor = Gl::UniformAt(p, "uSkyColor");
  s.groundColor = Gl::UniformAt(p, "uGroundColor");
  s.shadowStrength = Gl::UniformAt(p, "uShadowStrength");
  s.shadowTexel = Gl::UniformAt(p, "uShadowTexel");
  s.eye = Gl::UniformAt(p, "uEye");
  // glUniform1i acts on the program in use. The units stay with the program, so once is enough,
  // but DrawMeshes must keep to them: shadow map on 0, image on 1, cube map on 2.
  glUseProgram(p.get());
  glUniform1i(Gl::UniformAt(p, "uShadowMap"), 0);
  glUniform1i(Gl::UniformAt(p, "uMainTex"), 1);
  glUniform1i(Gl::UniformAt(p, "uCube"), 2);
  return s;
}

class GlRenderer : public Renderer {
 public:
  // Needs a current context. A program that does not build or a font that does not load throws,
  // which Create turns into its error. The members own OpenGL objects, so the context has to
  // outlive the renderer.
  GlRenderer(Engine& engine, const std::string& fontPath)
      : engine_(engine),
        shadowProgram_(Gl::BuildProgram(Gl::ShadowProgram(), "")),
        shadowMap_(kShadowMapSize),
        instanceBuffer_(Gl::MakeBuffer()),
        atlasTexture_(Gl::MakeTexture()) {
    const auto& variants = Gl::LitProgram().variants;
    // The place in variants is the index DrawMeshes works out: 0 plain, 1 textured, 2 reflective,
    // 3 both. lit_ has room for just these four.
    for (size_t i = 0; i < variants.size(); ++i) lit_[i] = MakeLitShader(variants[i]);
    shadowViewProjection_ = Gl::UniformAt(shadowProgram_, "uViewProjection");
    std::string why;
    if (!atlas_.Load(fontPath, &why)) throw std::runtime_error(why);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    // Pixels are single bytes in rows without padding; the default alignment of 4 would expect
    // rows padded to a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.Pixels().data());
    // Only the base level exists, and the default minifying filter reads mipmaps, which would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole atlas has just gone up, so UploadAtlas need not send these rows again.
    atlas_.MarkUploaded();
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver limit of 2 gives 2 samples, a limit of 8 still gives 4.
    samples_ = IsSoftwareRasteriser() ? 1 : std::clamp(kSamples, 1, std::max(1, maxSamples));
  }

  // The order carries the data: the snapshot feeds particles, sun and batches; the instances must
  // be in their buffer before a mesh is drawn; the shadow map comes before the passes that sample
  // it, and the cube faces before the picture that reflects them.
  void DrawFrame(Vector2 drawableSize) override {
    stats_ = {};
    if (engine_.HasContent()) images_.SetFolder(engine_.content().Folder());
    snapshot_.Gather(engine_);
    const double now = Time::MutableClock().gameTime;
    // The step is held to 0 to 0.1 seconds: a clock that jumps back moves nothing, and a gap of 2
    // seconds moves the particles by 0.1.
    particles_.Update(snapshot_.effects, static_cast<float>(std::clamp(now - lastGameTime_, 0.0, 0.1)));
    lastGameTime_ = now;
    cubeTargets_.DropUnused();

    frame_.Resize(static_cast<int>(drawableSize.x), static_cast<int>(drawableSize.y), samples_);
    const float aspect = static_cast<float>(frame_.Width()) / static_cast<float>(frame_.Height());
    const Camera* first = snapshot_.cameras.empty() ? nullptr : snapshot_.cameras.front();
    const View firstView = first ? CameraView(*first, aspect) : View{};

    sun_ = SunOf(snapshot_.sun);
    // The shadowed part is a slice of the first camera's view, so without a camera nothing casts;
    // the test also guards the uses of first below.
    castShadows_ = sun_.shadows && first && sun_.shadowStrength > 0;
    if (castShadows_)
      shadowMap_.Aim(sun_.toSun,
                     FrustumSlice(*first, firstView.eye, first->Node().Rotation(), aspect, first->nearClip,
                                  std::min(first->farClip, kShadowDistance), kFloorHeight),
                     kShadowReach);
    const ViewVolume volumes[kViewCount] = {first ? ViewVolume(firstView.viewProjection) : ViewVolume(),
                                            castShadows_ ? ViewVolume(shadowMap_.ViewProjection()) : ViewVolume(),
                                            ViewVolume()};
    batches_.Build(snapshot_, firstView.eye, volumes);
    UploadInstances();
    if (castShadows_) DrawShadowMap();
    // Has to come before frame_.Bind(), since BindFace turns drawing away to a cube face.
    ServeCubemaps();

    frame_.Bind();
    const Color background = first ? first->backgroundColor : kNoCameraColor;
    glClearColor(background.r, background.g, background.b, 1);
    // glClear obeys the depth mask, so depth writing must be on for the depth to be cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < snapshot_.cameras.size(); ++i) {
      const Camera& camera = *snapshot_.cameras[i];
      const View view = i == 0 ? firstView : CameraView(camera, aspect);
      // Further cameras draw over the picture so far: its colours stay, but the depth of the view
      // before must not hide what they see.
      if (i > 0) {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      // Other cameras look elsewhere than the first, whose view the culled lists are for.
      const auto& batches = batches_.Batches(i == 0 ? kFirstCameraView : kEverythingView);
      DrawMeshes(view, batches, false, nullptr);
      // Taken between the two passes, when this view's opaque surfaces are in the depth and the
      // see-through ones are still to be drawn.
      if (camera.depthTexture) frame_.CopyDepth();
      DrawMeshes(view, batches, true, nullptr);
      DrawWorldSprites(view);
    }
    // Counts copies, not draws: batches of 3 and 5 add 8. Further cameras add nothing here.
    for (const DrawBatch& batch : batches_.Batches(kFirstCameraView)) stats_.meshes += static_cast<int>(batch.count);
    stats_.particles = static_cast<int>(particles_.Count());
    // Kept for WorldToPixels, which answers by the frame drawn last and gives nullopt when that
    // frame had no camera.
    firstViewProjection_ = firstView.viewProjection;
    hasFirstView_ = first != nullptr;
    DrawHud(Vector2(frame_.Width(), frame_.Height()));
    frame_.Finish();
  }

  Image ReadPixels() const override { return frame_.Read(); }
  RenderStats Stats() const override { return stats_; }
  void WaitUntilDrawn() const override { glFinish(); }

  std::optional<Vector2> WorldToPixels(Vector3 world) const override {
    if (!hasFirstView_) return std::nullopt;
    return ProjectToPixels(firstViewProjection_, Vector2(frame_.Width(), frame_.Height()), world);
  }

  Image ReadCubeFace(const CubeRenderTarget& target, int face) const override {
    if (face < 0 || face > 5) return {};
    return cubeTargets_.ReadFace(target, face);
  }

 private:
  // The batches of all views point into this one buffer by first and count. glBufferData gives it
  // new storage, so draws still under way keep the old contents.
  void UploadInstances() {
    const auto& instances = batches_.Instances();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Gl::Instance)),
                 instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
  }

  void DrawShadowMap() {
    shadowMap_.Begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both sides cast, so that thin sheets do too; the offset keeps lit surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram_.get());
    glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(shadowMap_.ViewProjection()));
    const auto& batches = batches_.Batches(kShadowView);
    for (size_t i = 0; i < batches.size();) {
      const DrawBatch& batch = batches[i];
      if (batches_.Surfaces()[static_cast<size_t>(batch.surface)].transparent) {
        ++i;
        continue;
      }
      // Opaque batches of one geometry hold neighbouring copies: one draw covers them all.
      size_t count = batch.count;
      // Counts of 3, 2 and 4 in a row for one geometry become one draw of 9 from the first batch's
      // start. Another geometry or a transparent batch ends the run; differing surfaces do not, as
      // this pass binds no images.
      size_t next = i + 1;
      for (; next < batches.size() && batches[next].geometry == batch.geometry &&
             !batches_.Surfaces()[static_cast<size_t>(batches[next].surface)].transparent;
           ++next)
        count += batches[next].count;
      DrawInstances(batch.geometry, batch.first, count);
      // DrawInstances has already counted this draw in drawCalls, so shadow draws show in both
      // numbers.
      ++stats_.shadowDrawCalls;
      i = next;
    }
    // Left on, the offset would shift the depth of the meshes drawn next.
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // The vertex array is bound before PointInstances because attribute pointers are stored in the
  // bound one. Pointing them at first replaces a base instance, which draws in OpenGL 3.3 and ES
  // 3.0 cannot take. Indices have 16 bits, so a mesh can address at most 65536 vertices.
  void DrawInstances(const GeometryKey& geometry, size_t first, size_t count) {
    const Gl::GpuMesh& mesh = meshes_.Get(geometry);
    glBindVertexArray(mesh.vertexArray.get());
    Gl::PointInstances(instanceBuffer_.get(), first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
  }

  // Sets a lit program's view and light once a pass.
  void UseLit(LitShader& shader, const View& view) {
    glUseProgram(shader.program.get());
    // Uniforms stay with their program, so batches going plain, textured, plain upload twice, not
    // three times. A shader starts at -1 and pass_ goes up before a pass draws, so the first use
    // uploads.
    if (shader.pass == pass_) return;
    shader.pass = pass_;
    glUniformMatrix4fv(shader.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    const glm::mat4 lookup = shadowMap_.LookupMatrix();
    glUniformMatrix4fv(shader.shadowMatrix, 1, GL_FALSE, glm::value_ptr(lookup));
    glUniform1f(shader.shadowNormalOffset, shadowMap_.TexelSize() * 1.5f);
    glUniform3fv(shader.sunDirection, 1, glm::value_ptr(sun_.toSun));
    glUniform3fv(shader.sunColor, 1, glm::value_ptr(sun_.color));
    glUniform3fv(shader.skyColor, 1, glm::value_ptr(sun_.sky));
    glUniform3fv(shader.groundColor, 1, glm::value_ptr(sun_.ground));
    // When nothing casts, the map is not redrawn and may hold an older frame's depth, so strength
    // 0 goes with it.
    glUniform1f(shader.shadowStrength, castShadows_ ? sun_.shadowStrength : 0.0f);
    // The width of one texel in texture coordinates: 1/2048 for a map 2048 across.
    const float texel = 1.0f / static_cast<float>(shadowMap_.Size());
    glUniform2f(shader.shadowTexel, texel, texel);
    glUniform3fv(shader.eye, 1, glm::value_ptr(view.eye));
  }

  // Draws the opaque or the see-through batches; a cube target being drawn into is not sampled meanwhile.
  void DrawMeshes(const View& view, const std::vector<DrawBatch>& batches, bool transparent,
                  const CubeRenderTarget* drawing) {
    // A new number makes the lit programs take this view's uniforms at their next use; without it,
    // a second camera would draw with the first one's matrix.
    ++pass_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles turn counter-clockwise about their outward normal, which is clockwise on the picture
    // in a view that does not mirror.
    glFrontFace(view.mirrored ? GL_CCW : GL_CW);
    if (transparent) {
      glEnable(GL_BLEND);
      // The source's alpha counts in full, so an opaque picture stays opaque: 0.5 over 1 gives 0.5
      // + 0.5 = 1, where the colours' factor would give 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // See-through surfaces are tested against the opaque depth but write none, so one does not
      // cut out another drawn after it.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.Texture());
    for (const DrawBatch& batch : batches) {
      const SurfaceKind& surface = batches_.Surfaces()[static_cast<size_t>(batch.surface)];
      if (surface.transparent != transparent) continue;
      UseLit(lit_[(surface.Textured() ? 1 : 0) + (surface.Reflective() ? 2 : 0)], view);
      if (surface.Textured()) {
        // The unit is chosen before Get(), which binds a texture of its own while loading an
        // image; on unit 0 that would push out the shadow map.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, images_.Get(surface.image));
      }
      if (surface.Reflective()) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_CUBE_MAP,
                      surface.cube.get() == drawing ? cubeTargets_.Fallback() : cubeTargets_.TextureOf(surface.cube));
      }
      glActiveTexture(GL_TEXTURE0);
      DrawInstances(batch.geometry, batch.first, batch.count);
    }
    // Unbound so that a later index buffer binding cannot change the last mesh's vertex array.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
  }

  void ServeCubemaps() {
    for (Camera* camera : snapshot_.cubemapCameras) {
      const Color background = camera->backgroundColor;
      for (const CubemapRender& request : camera->TakeCubemapRenders()) {
        for (int face = 0; face < 6; ++face) {
          // Bit n asks for face n: a mask of 5, binary 101, draws faces 0 and 2.
          if (!(request.faceMask >> face & 1u)) continue;
          cubeTargets_.BindFace(request.target, face);
          glClearColor(background.r, background.g, background.b, 1);
          glDepthMask(GL_TRUE);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          const View view = CubeView(*camera, request.position, face);
          const auto& batches = batches_.Batches(kEverythingView);
          // The target goes along so that surfaces reflecting this very cube get the fallback
          // while it is drawn into.
          DrawMeshes(view, batches, false, request.target.get());
          DrawMeshes(view, batches, true, request.target.get());
          ++stats_.cubemapFaces;
        }
      }
    }
  }

  GLuint ImageTexture(const std::string& name) { return images_.Get(name); }

  void UploadAtlas() {
    // A first row beyond the last means that nothing changed. Otherwise whole rows go up: first 10
    // and last 12 send 3 rows, read from 10 * kSize bytes into the pixels.
    if (atlas_.DirtyFirstRow() > atlas_.DirtyLastRow()) return;
    const int first = atlas_.DirtyFirstRow();
    const int rows = atlas_.DirtyLastRow() - first + 1;
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, rows, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.Pixels().data() + static_cast<size_t>(first) * GlyphAtlas::kSize);
    atlas_.MarkUploaded();
  }

  void DrawSprites(const glm::mat4& viewProjection) {
    // Text is laid out with atlas_ before this call, so glyphs added on the way reach the texture
    // before the sprites sample it.
    UploadAtlas();
    stats_.drawCalls += spriteRenderer_.Draw(sprites_, viewProjection, atlasTexture_.get(),
                                             [this](const std::string& name) { return ImageTexture(name); });
  }

  // Particles meet the scene's depth; labels and guides show over everything.
  void DrawWorldSprites(const View& view) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Particles are hidden by the scene but write no depth, so overlapping ones blend instead of
    // cutting each other out.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    sprites_.Clear();
    particles_.AddSprites(sprites_, view.right, view.up);
    DrawSprites(view.viewProjection);
    glDisable(GL_DEPTH_TEST);
    // The depth test cannot change within a draw, so the particles have gone out and the batch is
    // filled anew.
    sprites_.Clear();
    AddLabelSprites(snapshot_.labels, view.right, view.up, atlas_, sprites_, textScratch_);
    // Editor guides show through everything, like the labels.
    if (Guides::Enabled()) AddGuideSprites(Guides::CurrentFrame(), view.right, view.up, sprites_);
    DrawSprites(view.viewProjection);
    glDepthMask(GL_TRUE);
  }

  void DrawHud(Vector2 screen) {
    sprites_.Clear();
    AddHudSprites(snapshot_.uiRoots, screen, atlas_, sprites_, textScratch_);
    if (sprites_.Empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Puts pixel (0, 0) at the bottom left with y upwards: at 800 by 600, (0, 0) becomes (-1, -1)
    // and (800, 600) becomes (1, 1).
    DrawSprites(glm::orthoLH_NO(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f));
  }

  Engine& engine_;
  std::array<LitShader, 4> lit_;
  Gl::Program shadowProgram_;
  GLint shadowViewProjection_ = -1;
  Gl::ShadowMap shadowMap_;
  Gl::Buffer instanceBuffer_;
  Gl::MeshCache meshes_;
  Gl::ImageTextures images_;
  Gl::CubeTargets cubeTargets_;
  Gl::FrameTarget frame_;
  Gl::SpriteRenderer spriteRenderer_;
  GlyphAtlas atlas_;
  Gl::Texture atlasTexture_;
  SceneSnapshot snapshot_;
  DrawBatches batches_;
  ParticleSystems particles_;
  SpriteBatch sprites_;
  TextBlock textScratch_;
  Sun sun_{};
  bool castShadows_ = false;
  int samples_ = 1;
  int pass_ = 0;
  double lastGameTime_ = 0;
  glm::mat4 firstViewProjection_{1};
  bool hasFirstView_ = false;
  RenderStats stats_;
};

}  // namespace

// Needs a current context. Failure returns null, with the reason in error when the caller passed
// one; exceptions other than std::runtime_error pass through.
std::unique_ptr<Renderer> Renderer::Create(Engine& engine, std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<Renderer> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // epoxy gives a version as major * 10 + minor, so 33 is 3.3 and 30 is 3.0.
  if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30))
    return fail("the renderer needs OpenGL 3.3 or OpenGL ES 3.0");
  std::string why;
  const std::string font = FindRoundedFont(&why);
  if (font.empty()) return fail(why);
  try {
    return std::make_unique<GlRenderer>(engine, font);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
}

}  // namespace Platform
