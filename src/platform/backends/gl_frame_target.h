#pragma once
// The off-screen picture every frame is drawn into: colour and depth, multisampled or not; a multisampled one
// is resolved into a plain picture. The picture is copied to the window and stays readable after the window
// has been presented.
#include "platform/backends/gl_handles.h"
#include "platform/renderer.h"

namespace Platform::Gl {

class FrameTarget {
 public:
  // Makes the buffers for a picture of this size with this many samples a pixel (1: no multisampling);
  // nothing happens when they already fit.
  void Resize(int width, int height, int samples);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Makes the multisampled picture the target of draws, with a viewport over all of it.
  void Bind() const;
  // Copies the depth drawn so far into the depth texture effects may read.
  void CopyDepth();
  // The depth texture (single-sampled, of the picture's size) of the last CopyDepth.
  GLuint DepthTexture() const { return depthTexture_.get(); }
  // Resolves the multisampled picture and copies it to the window's framebuffer.
  void Finish();
  // The resolved picture, rows from the top.
  Image Read() const;

 private:
  // The framebuffer holding the finished, single-sampled picture.
  GLuint Picture() const { return resolved_ ? resolved_.get() : drawn_.get(); }

  int width_ = 0;
  int height_ = 0;
  int samples_ = 0;
  Framebuffer drawn_;
  Renderbuffer color_;
  Renderbuffer depth_;
  Framebuffer resolved_;
  Renderbuffer resolvedColor_;
  Framebuffer depthCopy_;
  Texture depthTexture_;
};

}  // namespace Platform::Gl
