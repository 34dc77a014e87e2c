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
  const ShadowBox box = FitShadowBox(toSun, slice, reach, size_);
  viewProjection_ = box.viewProjection;
  texelSize_ = box.texelSize;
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
