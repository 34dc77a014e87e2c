#include "engine/render/gl/gl_shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/render/gl/shadow_fit.h"

namespace Platform::Gl {
namespace {

// How many texels past a point its shadow lookup reads: the soft taps, their filtering and the push along the
// surface's normal.
constexpr float kLookupReach = 5;

}  // namespace

int ShadowMapSizeFor(Vector2 picture) {
  const float longer = std::max(picture.x, picture.y);
  int size = 512;
  while (size < 2048 && static_cast<float>(size) < longer) size *= 2;
  return size;
}

ShadowMap::ShadowMap() : depth_(MakeTexture()), framebuffer_(MakeFramebuffer()) {}

void ShadowMap::Fit(int size) {
  if (size == size_) return;
  size_ = size;
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  // Sixteen bits part depths a millimetre apart over the sun's view of a kitchen, at half the memory of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.get(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the shadow map framebuffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::Aim(Vector3 toSun, const FrustumCorners& slice, float reach) {
  Vector3 centre(0);
  for (const Vector3& c : slice.corners) centre += c / 8.0f;
  float radius = 0;
  for (const Vector3& c : slice.corners) radius = std::max(radius, glm::length(c - centre));
  // A radius on whole units keeps the texel size steady while the camera moves, so edges do not crawl.
  radius = std::ceil(radius);
  texelSize_ = 2 * radius / static_cast<float>(size_);

  const Vector3 sun = glm::normalize(toSun);
  const Vector3 up = std::abs(sun.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const float depth = radius + reach;
  glm::mat4 view = glm::lookAtLH(centre + sun * depth, centre, up);
  // Move the view by less than a texel so that the map's texels stay put on the ground.
  const glm::vec4 origin = view * glm::vec4(centre, 1);
  const float snapX = std::round(origin.x / texelSize_) * texelSize_ - origin.x;
  const float snapY = std::round(origin.y / texelSize_) * texelSize_ - origin.y;
  view = glm::translate(glm::mat4(1), Vector3(snapX, snapY, 0)) * view;
  viewProjection_ = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth + radius) * view;
  casters_ = ShadowCasterVolume(toSun, slice, reach, kLookupReach * texelSize_);
}

void ShadowMap::Begin() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, size_, size_);
  glClearDepthf(1);
  glClear(GL_DEPTH_BUFFER_BIT);
}

glm::mat4 ShadowMap::LookupMatrix() const {
  const glm::mat4 toUnit = glm::translate(glm::mat4(1), Vector3(0.5f)) * glm::scale(glm::mat4(1), Vector3(0.5f));
  return toUnit * viewProjection_;
}

}  // namespace Platform::Gl
