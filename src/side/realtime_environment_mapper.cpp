#include "side/realtime_environment_mapper.h"

#include "engine/core/engine.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"

namespace {

constexpr float kFarClip = 100;
constexpr int kDepthBits = 16;

}  // namespace

void RealtimeEnvironmentMapper::BeforeFirstFrame() { UpdateCubemap(Platform::CubeRenderTarget::kAllFaces); }

void RealtimeEnvironmentMapper::AfterFrame() {
  const unsigned mask =
      oneFacePerFrame ? 1u << (Platform::Time::FrameCount() % 6) : Platform::CubeRenderTarget::kAllFaces;
  UpdateCubemap(mask);
}

void RealtimeEnvironmentMapper::UpdateCubemap(unsigned faceMask) {
  if (!cam) {
    Platform::SceneNode& node = engine().CreateNode("CubemapCamera");
    node.SetHidden(true);
    node.SetSaved(false);
    node.SetPositionAndRotation(Node().Position(), Platform::Quaternion(1, 0, 0, 0));
    auto* camera = node.AddComponent<Platform::Camera>();
    camera->farClip = kFarClip;
    // Off: it renders only when asked to.
    camera->SetEnabled(false);
    cam = camera;
  }
  if (!renderTexture) {
    renderTexture =
        std::make_shared<Platform::CubeRenderTarget>(Node().Name() + " surroundings", cubemapSize, kDepthBits);
    if (auto* renderer = Node().Get<Platform::MeshRenderer>(); renderer && renderer->SharedMaterial())
      renderer->SharedMaterial()->SetTexture("_Cube", renderTexture);
    // A fresh target has no picture yet: all of it is drawn, whichever face is due.
    faceMask = Platform::CubeRenderTarget::kAllFaces;
  }
  cam->Node().SetPosition(Node().Position());
  cam->RenderCubemap(renderTexture, faceMask);
}

void RealtimeEnvironmentMapper::OnDisabled() {
  if (cam) {
    cam->TakeCubemapRenders();  // its unserved requests go with it
    engine().DestroyImmediate(cam->Node());
  }
  cam = nullptr;
  if (renderTexture) {
    // The material lets go of it too, so the target is gone rather than left showing its last picture.
    if (auto* renderer = Node().Get<Platform::MeshRenderer>(); renderer && renderer->SharedMaterial()) {
      const auto& material = renderer->SharedMaterial();
      if (material->GetTexture("_Cube").cube == renderTexture)
        material->SetTexture("_Cube", std::shared_ptr<Platform::CubeRenderTarget>());
    }
    renderTexture.reset();
  }
}
