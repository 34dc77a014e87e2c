/*
 * Keeps a cube texture, depth buffer and framebuffer for each cube render target, looked up by the
 * target's address. BindFace makes them through Make on first use, while TextureOf and ReadFace
 * only look them up. A weak pointer beside each entry tells whether the address still means the
 * same target, and DropUnused erases entries whose target is gone.
 */
#include "engine/render/gl/gl_cube_targets.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/render/gl/image_rows.h"

namespace Platform::Gl {
namespace {

// Gives all six faces the same size and pixels, as a cube texture needs equal faces to be
// complete. face must hold size * size * 4 bytes.
void FillCube(GLuint texture, int size, const std::vector<std::uint8_t>& face) {
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int f = 0; f < 6; ++f)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 face.data());
  SetSampling(GL_TEXTURE_CUBE_MAP, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
}

}  // namespace

CubeTargets::CubeTargets() : fallback_(MakeTexture()) { FillCube(fallback_.get(), 1, {150, 160, 170, 255}); }

CubeTargets::Target& CubeTargets::Make(const std::shared_ptr<CubeRenderTarget>& target) {
  Target& t = targets_[target.get()];
  // The same address may come back for a new target once the old one is gone.
  if (t.cube && t.owner.lock() == target) return t;
  t = Target{};
  t.owner = target;
  // Keeps the allocation below bounded: at 4096 a face takes 64 MiB.
  t.size = std::clamp(target->Size(), 1, 4096);
  t.cube = MakeTexture();
  FillCube(t.cube.get(), t.size, std::vector<std::uint8_t>(static_cast<size_t>(t.size) * t.size * 4, 0));
  t.depth = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth.get());
  glRenderbufferStorage(GL_RENDERBUFFER, target->DepthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, t.size,
                        t.size);
  t.framebuffer = MakeFramebuffer();
  return t;
}

void CubeTargets::BindFace(const std::shared_ptr<CubeRenderTarget>& target, int face) {
  Target& t = Make(target);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer.get());
  // The six faces share one framebuffer and one depth buffer, so the face is attached anew each
  // time. face runs from 0 to 5, in the order of GL's consecutive face constants.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, t.cube.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth.get());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the cube target framebuffer is incomplete");
  glViewport(0, 0, t.size, t.size);
}

GLuint CubeTargets::TextureOf(const std::shared_ptr<CubeRenderTarget>& target) const {
  auto it = targets_.find(target.get());
  // Comparing the owner keeps a new target at a reused address from showing the old one's picture.
  if (it == targets_.end() || it->second.owner.lock() != target) return fallback_.get();
  return it->second.cube.get();
}

Image CubeTargets::ReadFace(const CubeRenderTarget& target, int face) const {
  auto it = targets_.find(&target);
  if (it == targets_.end() || it->second.owner.expired()) return {};
  const Target& t = it->second;
  Image image{t.size, t.size, std::vector<std::uint8_t>(static_cast<size_t>(t.size) * t.size * 4)};
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, t.cube.get(), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, t.size, t.size, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // Leaves the window's framebuffer bound, so drawing into a face again needs another BindFace.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FlipRows(image);
  return image;
}

void CubeTargets::DropUnused() {
  std::erase_if(targets_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace Platform::Gl
