#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

// Gives a reflective object a live picture of its surroundings: a hidden camera at the object's position
// renders the scene into a cube target, which the object's shared material shows as its "_Cube" texture (so
// every object sharing that material shows it). All six faces are rendered before the first frame, then after
// every frame either all six or one face in turn. Disabling destroys the camera and the target at once; the
// next update makes them again.
class RealtimeEnvironmentMapper : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("RealtimeEnvironmentMapper")

  RealtimeEnvironmentMapper() = default;

  // The camera and the target while live, nothing otherwise.
  Platform::Camera* CubemapCamera() const { return cam.get(); }
  const std::shared_ptr<Platform::CubeRenderTarget>& RenderTarget() const { return renderTexture; }
  bool OneFacePerFrame() const { return oneFacePerFrame; }

  // After every other component's after-frame step (the solvers' included), so the faces see the frame's
  // final poses.
  int ExecutionOrder() const override { return 10000; }

 protected:
  // Both settings are fixed when the component is made.
  RealtimeEnvironmentMapper(bool oneFacePerFrame, int cubemapSize)
      : cubemapSize(cubemapSize), oneFacePerFrame(oneFacePerFrame) {}

  void BeforeFirstFrame() override;
  void AfterFrame() override;
  void OnDisabled() override;

 private:
  // Makes sure the camera and the target exist and renders the faces in faceMask (a new target gets all six).
  void UpdateCubemap(unsigned faceMask);

  int cubemapSize = 128;
  bool oneFacePerFrame = false;
  Platform::Ref<Platform::Camera> cam;
  std::shared_ptr<Platform::CubeRenderTarget> renderTexture;
};

// The mapper that refreshes one face per frame: +X, -X, +Y, -Y, +Z, -Z by the frame counter.
class FacePerFrameEnvironmentMapper : public RealtimeEnvironmentMapper {
 public:
  PLATFORM_COMPONENT_NAME("FacePerFrameEnvironmentMapper")
  FacePerFrameEnvironmentMapper() : RealtimeEnvironmentMapper(true, 128) {}
};
