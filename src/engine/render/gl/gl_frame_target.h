#pragma once
// Where a frame is drawn. Kept pictures are drawn off-screen (multisampled or not; a multisampled one is resolved
// into a plain picture), copied to the window and stay readable after the window has been presented. Otherwise a
// frame goes straight to the window: a single-sampled one is drawn into it, a multisampled one resolved into it,
// and it can be read back until the window is presented. Straight is a copy less each frame, and on a software
// rasteriser a shader compile less at the first.
#include "engine/render/gl/gl_handles.h"
#include "engine/render/renderer.h"

namespace Platform::Gl {

class FrameTarget {
 public:
  // Whether pictures are kept apart from the window; in effect from the next Resize.
  void SetKept(bool kept) { kept_ = kept; }
  // Makes the buffers for a picture of this size with this many samples a pixel (1: no multisampling);
  // nothing happens when they already fit. Straight to the window, the size must be the window's.
  void Resize(int width, int height, int samples);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Makes the picture the target of draws, with a viewport over all of it.
  void Bind() const;
  // The picture's own depth as a texture effects can sample, once the scene is drawn: a single-sampled picture
  // drawn off-screen keeps its depth in one. 0 for a picture drawn into the window or multisampled, whose depth
  // cannot be sampled: nothing is spent on a depth texture while no effect reads one.
  GLuint DepthTexture() const { return depthTexture_.get(); }
  // Resolves a multisampled picture and brings the picture to the window's framebuffer.
  void Finish();
  // The finished picture, rows from the top.
  Image Read() const;

 private:
  // Drawn into the window's own framebuffer.
  bool IntoWindow() const { return !madeKept_ && samples_ == 1 && windowTakesFrames_; }
  // The framebuffer holding the finished, single-sampled picture.
  GLuint Picture() const { return resolved_ ? resolved_.get() : madeKept_ ? drawn_.get() : 0; }

  bool kept_ = true;
  // What the buffers were made for.
  bool madeKept_ = true;
  int width_ = 0;
  int height_ = 0;
  int samples_ = 0;
  bool made_ = false;
  // Whether the window's framebuffer can take frames: single-sampled with a depth buffer.
  bool windowTakesFrames_ = false;
  Framebuffer drawn_;
  Renderbuffer color_;
  Renderbuffer depth_;
  Framebuffer resolved_;
  Renderbuffer resolvedColor_;
  Texture depthTexture_;
};

}  // namespace Platform::Gl
