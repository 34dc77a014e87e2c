// The OpenGL renderer of the engine's scene. A frame: the sun's shadow map, the cube-map faces cameras asked
// for, each camera's picture (meshes in instanced batches, particles, labels, editor guides), then the HUD, all
// into an off-screen picture that is copied to the window and kept for reading back.
#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/media/media_entries.h"
#include "engine/render/gl/camera_math.h"
#include "engine/render/gl/draw_batches.h"
#include "engine/render/gl/font_file.h"
#include "engine/render/gl/gl_cube_targets.h"
#include "engine/render/gl/gl_frame_target.h"
#include "engine/render/gl/gl_glyph_texture.h"
#include "engine/render/gl/gl_mesh_passes.h"
#include "engine/render/gl/gl_shadow_map.h"
#include "engine/render/gl/gl_sprites.h"
#include "engine/render/gl/gl_textures.h"
#include "engine/render/gl/guide_sprites.h"
#include "engine/render/gl/hud_sprites.h"
#include "engine/render/gl/particle_system.h"
#include "engine/render/gl/scene_snapshot.h"
#include "engine/render/gl/sun_light.h"
#include "engine/render/guides.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"

namespace Platform {
namespace {

// Shadows show up to this far from the camera.
constexpr float kShadowDistance = 32;
// The floor of the game's scenes: the shadowed part of a view ends where its sight meets it.
constexpr float kFloorHeight = 0;
// Things up to this far beyond the shadowed part, towards the sun, still cast shadows into it.
constexpr float kShadowReach = 30;
// Samples a pixel of the picture, for smooth edges. A software rasteriser pays for every sample on the CPU,
// more than the picture gains, so it draws one.
constexpr int kSamples = 4;
// The views batches are culled for: the first camera's, what can cast a shadow into the shadowed part of it, and one
// that keeps everything (cube-map faces look all around; further cameras look anywhere).
constexpr size_t kFirstCameraView = 0;
constexpr size_t kShadowView = 1;
constexpr size_t kEverythingView = 2;
constexpr size_t kViewCount = 3;
// How much nearer the eye labels are drawn than they stand, in world units: enough to clear the surface a
// label rises out of (a register's screen, a box's lid), not enough to show through a customer before it.
constexpr float kLabelPull = 0.6f;
// Where nothing is drawn and no camera says otherwise.
constexpr Color kNoCameraColor{0.2f, 0.22f, 0.26f, 1};

bool IsSoftwareRasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

void BlendOver() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

class GlRenderer : public Renderer {
 public:
  GlRenderer(Engine& engine, const std::string& fontPath) : engine_(engine), glyphs_(fontPath) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = IsSoftwareRasteriser() ? 1 : std::clamp(kSamples, 1, std::max(1, maxSamples));
  }

  void DrawFrame(Vector2 drawableSize) override {
    stats_ = {};
    if (engine_.HasContent()) images_.SetFolder(Content::Of(engine_).Folder());
    snapshot_.Gather(engine_);
    const double now = Time::MutableClock().gameTime;
    particles_.Update(snapshot_.effects, static_cast<float>(std::clamp(now - lastGameTime_, 0.0, 0.1)));
    lastGameTime_ = now;
    cubeTargets_.DropUnused();

    frame_.Resize(static_cast<int>(drawableSize.x), static_cast<int>(drawableSize.y), samples_);
    const float aspect = static_cast<float>(frame_.Width()) / static_cast<float>(frame_.Height());
    const Camera* first = snapshot_.cameras.empty() ? nullptr : snapshot_.cameras.front();
    const View firstView = first ? CameraView(*first, aspect) : View{};

    const SunLight sun = SunOf(snapshot_.sun);
    const bool shadows = sun.shadows && first && sun.shadowStrength > 0;
    // A frame without shadows still binds the map; it need not be big.
    shadowMap_.Fit(shadows ? Gl::ShadowMapSizeFor(drawableSize) : std::max(shadowMap_.Size(), 1));
    if (shadows)
      shadowMap_.Aim(sun.toSun,
                     FrustumSlice(*first, firstView.eye, first->Node().Rotation(), aspect, first->nearClip,
                                  std::min(first->farClip, kShadowDistance), kFloorHeight),
                     kShadowReach);
    const BatchView views[kViewCount] = {{first ? ViewVolume(firstView.viewProjection) : ViewVolume(), false, true},
                                         {shadows ? shadowMap_.Casters() : ViewVolume(), true, false},
                                         {ViewVolume()}};
    batches_.Build(snapshot_, firstView.eye, views);
    meshPasses_.Upload(batches_.Instances());
    if (shadows) {
      stats_.shadowDrawCalls = meshPasses_.DrawShadows(shadowMap_, batches_, batches_.Batches(kShadowView));
      stats_.drawCalls += stats_.shadowDrawCalls;
    }
    const Gl::MeshPasses::Lighting lighting{sun, shadowMap_, shadows};
    ServeCubemaps(lighting);

    const Color background = first ? first->backgroundColor : kNoCameraColor;
    for (size_t i = 0; i < std::max<size_t>(snapshot_.cameras.size(), 1); ++i) {
      const Camera* camera = i < snapshot_.cameras.size() ? snapshot_.cameras[i] : nullptr;
      const View view = i == 0 ? firstView : CameraView(*camera, aspect);
      // Other cameras look elsewhere than the first, whose view the culled lists are for.
      const auto& batches = batches_.Batches(i == 0 ? kFirstCameraView : kEverythingView);
      // A camera's depth texture is the picture's own depth (FrameTarget::DepthTexture): no pass of its own.
      frame_.Bind();
      glDepthMask(GL_TRUE);
      if (i == 0) {
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      if (!camera) break;
      DrawMeshes(view, lighting, batches, false, nullptr);
      DrawMeshes(view, lighting, batches, true, nullptr);
      DrawWorldSprites(view);
    }
    for (const DrawBatch& batch : batches_.Batches(kFirstCameraView)) stats_.meshes += static_cast<int>(batch.count);
    if (shadows)
      for (const DrawBatch& batch : batches_.Batches(kShadowView))
        if (!batches_.Surfaces()[static_cast<size_t>(batch.surface)].transparent)
          stats_.shadowCasters += static_cast<int>(batch.count);
    stats_.particles = static_cast<int>(particles_.Count());
    stats_.programs = meshPasses_.ProgramsBuilt() + 1;  // and the sprite program
    firstViewProjection_ = firstView.viewProjection;
    hasFirstView_ = first != nullptr;
    DrawHud(Vector2(frame_.Width(), frame_.Height()));
    frame_.Finish();
  }

  void KeepPictures(bool keep) override { frame_.SetKept(keep); }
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
  void DrawMeshes(const View& view, const Gl::MeshPasses::Lighting& lighting, const std::vector<DrawBatch>& batches,
                  bool transparent, const CubeRenderTarget* drawing) {
    stats_.drawCalls +=
        meshPasses_.DrawLit(view, lighting, batches_, batches, transparent, drawing, images_, cubeTargets_);
  }

  void ServeCubemaps(const Gl::MeshPasses::Lighting& lighting) {
    for (Camera* camera : snapshot_.cubemapCameras) {
      const Color background = camera->backgroundColor;
      for (const CubemapRender& request : camera->TakeCubemapRenders()) {
        for (int face = 0; face < 6; ++face) {
          if (!(request.faceMask >> face & 1u)) continue;
          cubeTargets_.BindFace(request.target, face);
          glClearColor(background.r, background.g, background.b, 1);
          glDepthMask(GL_TRUE);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          const View view = CubeView(*camera, request.position, face);
          const auto& batches = batches_.Batches(kEverythingView);
          DrawMeshes(view, lighting, batches, false, request.target.get());
          DrawMeshes(view, lighting, batches, true, request.target.get());
          ++stats_.cubemapFaces;
        }
      }
    }
  }

  void DrawSprites(const glm::mat4& viewProjection) {
    stats_.drawCalls += spriteRenderer_.Draw(sprites_, viewProjection, glyphs_.Current(),
                                             [this](const std::string& name) { return images_.Get(name); });
  }

  // Particles and labels meet the scene's depth, labels pulled a little towards the eye; guides show over
  // everything.
  void DrawWorldSprites(const View& view) {
    BlendOver();
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    sprites_.Clear();
    particles_.AddSprites(sprites_, view.right, view.up);
    AddLabelSprites(snapshot_.labels, view, kLabelPull, glyphs_.Atlas(), sprites_, textScratch_);
    DrawSprites(view.viewProjection);
    glDisable(GL_DEPTH_TEST);
    if (Guides::Enabled()) {
      sprites_.Clear();
      AddGuideSprites(Guides::CurrentFrame(), view.right, view.up, sprites_);
      DrawSprites(view.viewProjection);
    }
    glDepthMask(GL_TRUE);
  }

  void DrawHud(Vector2 screen) {
    sprites_.Clear();
    AddHudSprites(snapshot_.uiRoots, screen, glyphs_.Atlas(), sprites_, textScratch_);
    if (sprites_.Empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    BlendOver();
    DrawSprites(glm::orthoLH_NO(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f));
  }

  Engine& engine_;
  Gl::MeshPasses meshPasses_;
  Gl::ShadowMap shadowMap_;
  Gl::ImageTextures images_;
  Gl::CubeTargets cubeTargets_;
  Gl::FrameTarget frame_;
  Gl::SpriteRenderer spriteRenderer_;
  Gl::GlyphTexture glyphs_;
  SceneSnapshot snapshot_;
  DrawBatches batches_;
  ParticleSystems particles_;
  SpriteBatch sprites_;
  TextBlock textScratch_;
  int samples_ = 1;
  double lastGameTime_ = 0;
  glm::mat4 firstViewProjection_{1};
  bool hasFirstView_ = false;
  RenderStats stats_;
};

}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(Engine& engine, std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<Renderer> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return fail(std::string("the renderer needs OpenGL 3.3 or OpenGL ES 3.0, and the context offers ") +
                (version ? version : "an unknown version"));
  }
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
