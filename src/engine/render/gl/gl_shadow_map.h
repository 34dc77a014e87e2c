#pragma once
// The sun's shadow map: depth seen from the sun over the part of the camera's view near enough to show
// shadows, looked up with filtering for soft edges.
#include "engine/render/gl/camera_math.h"
#include "engine/render/gl/gl_handles.h"

namespace Platform::Gl {

class ShadowMap {
 public:
  ShadowMap();

  // Makes the map size x size texels, when it is not that size already (it has no texels until then).
  void Fit(int size);

  // Aims the sun's view (from direction toSun) at a slice of the camera's view; casters up to reach
  // units behind the slice towards the sun still cast into it.
  void Aim(Vector3 toSun, const FrustumCorners& slice, float reach);
  // Makes the map the draw target and clears it.
  void Begin() const;

  const glm::mat4& ViewProjection() const { return viewProjection_; }
  // What can cast a shadow into the slice last aimed at.
  const ViewVolume& Casters() const { return casters_; }
  // World point to shadow map coordinates in 0..1 (depth included).
  glm::mat4 LookupMatrix() const;
  // Width of one texel in world units.
  float TexelSize() const { return texelSize_; }
  int Size() const { return size_; }
  GLuint Texture() const { return depth_.get(); }

 private:
  int size_ = 0;
  Gl::Texture depth_;
  Framebuffer framebuffer_;
  glm::mat4 viewProjection_{1};
  ViewVolume casters_;
  float texelSize_ = 0;
};

// The shadow map's size for a picture: about a texel for each pixel across the picture's longer side (the shadowed
// part of a view fills most of it), a power of two between 512 and 2048 texels.
int ShadowMapSizeFor(Vector2 picture);

}  // namespace Platform::Gl
