#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

// Companion of a camera node: makes the camera on the same node render a depth texture.
class CameraAdditionalSettings : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("CameraAdditionalSettings")
  Platform::Ref<Platform::Camera> camera;

 protected:
  void OnCreated() override { Apply(); }
  void AfterLoad() override { Apply(); }

 private:
  void Apply() {
    camera = Node().Get<Platform::Camera>();
    if (camera) camera->depthTexture = true;
  }
};
