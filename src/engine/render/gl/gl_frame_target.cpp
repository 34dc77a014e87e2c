/*
 * Manages the buffers a frame is drawn into and brings the result to the window. Resize decides
 * between the window's own framebuffer and off-screen buffers, and the other methods follow from
 * which handles it filled. A frame goes through Resize, Bind, the draws and then Finish, after
 * which Read can fetch the pixels.
 */
#include "engine/render/gl/gl_frame_target.h"

#include <algorithm>
#include <stdexcept>

#include "engine/render/gl/image_rows.h"

namespace Platform::Gl {
namespace {

// Tests whichever framebuffer is bound, so it must be called before the binding changes.
void RequireComplete(const char* what) {
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error(std::string("the ") + what + " framebuffer is incomplete");
}

// Whether frames can be drawn into the window's own framebuffer: one sample a pixel, and a depth buffer.
bool WindowTakesFrames() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint samples = 0, depth = GL_NONE;
  glGetIntegerv(GL_SAMPLES, &samples);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depth);
  return samples == 0 && depth != GL_NONE;
}

}  // namespace

void FrameTarget::Resize(int width, int height, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A change made by SetKept also forces a rebuild, since it alters which buffers are needed.
  if (made_ && width == width_ && height == height_ && samples == samples_ && kept_ == madeKept_) return;
  // The window is asked once, before the first buffers are made, and the answer is kept for later
  // sizes.
  if (!made_) windowTakesFrames_ = WindowTakesFrames();
  made_ = true;
  madeKept_ = kept_;
  width_ = width;
  height_ = height;
  samples_ = samples;

  // Everything is emptied before the choice below, because Bind, Finish and Picture go by which
  // handles are set; a leftover one would send them to an old buffer.
  drawn_.Reset();
  color_.Reset();
  depth_.Reset();
  resolved_.Reset();
  resolvedColor_.Reset();
  depthTexture_.Reset();
  // Reads madeKept_ and samples_, so both must be set by now.
  if (IntoWindow()) return;

  drawn_ = MakeFramebuffer();
  color_ = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, color_.get());
  // For one sample this asks for 0, which is GL's plain storage without multisampling.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, drawn_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.get());
  if (samples > 1) {
    depth_ = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
  } else {
    // The scene's depth goes straight into a texture, so that effects read the main pass's own depth with
    // neither a copy nor a second draw.
    depthTexture_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, depthTexture_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Without mipmaps the texture needs a filter that uses none, or it would be incomplete when
    // sampled.
    SetSampling(GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_.get(), 0);
  }
  RequireComplete("frame");

  // A kept multisampled picture is resolved into one of its own; a single-sampled one is read where it was drawn.
  if (madeKept_ && samples > 1) {
    resolved_ = MakeFramebuffer();
    resolvedColor_ = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor_.get());
    RequireComplete("resolved frame");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, drawn_ ? drawn_.get() : 0);
  glViewport(0, 0, width_, height_);
}

void FrameTarget::Finish() {
  // The picture is in the window already, so there is nothing to copy.
  if (IntoWindow()) return;
  if (resolved_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn_.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.get());
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // With no resolved picture the source is drawn_ itself. If that is multisampled, this blit does
  // the resolving; source and target rectangles are equal, as such a blit requires.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_ ? resolved_.get() : drawn_.get());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image FrameTarget::Read() const {
  if (!made_) return {};
  Image image{width_, height_, std::vector<std::uint8_t>(static_cast<size_t>(width_) * height_ * 4)};
  // For a picture that is not kept this is framebuffer 0, the window's. A multisampled drawn_ is
  // never chosen, since glReadPixels cannot read one.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, Picture());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL delivers the bottom row first.
  FlipRows(image);
  return image;
}

}  // namespace Platform::Gl
