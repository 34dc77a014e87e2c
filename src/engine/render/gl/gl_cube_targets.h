#pragma once
// The GPU side of cube render targets: a cube texture with a depth buffer and a framebuffer to draw one face
// at a time. Made when a target is first drawn into or sampled, freed once the game lets go of the target.
#include <map>
#include <memory>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"

namespace Platform::Gl {

class CubeTargets {
 public:
  CubeTargets();

  // Makes a face of the target the draw target, with a viewport over it; the target is made if new, with
  // every face transparent black.
  void BindFace(const std::shared_ptr<CubeRenderTarget>& target, int face);
  // The cube texture of a target; a plain grey cube when the target has not been drawn into yet.
  GLuint TextureOf(const std::shared_ptr<CubeRenderTarget>& target) const;
  // The grey cube, for a surface whose target is being drawn into right now.
  GLuint Fallback() const { return fallback_.get(); }
  // A face's pixels, rows from the top; empty when the target has no GPU side.
  Image ReadFace(const CubeRenderTarget& target, int face) const;
  // Frees the GPU side of targets nobody holds any more.
  void DropUnused();
  int Count() const { return static_cast<int>(targets_.size()); }

 private:
  struct Target {
    std::weak_ptr<CubeRenderTarget> owner;
    int size = 0;
    Texture cube;
    Renderbuffer depth;
    Framebuffer framebuffer;
  };
  Target& Make(const std::shared_ptr<CubeRenderTarget>& target);
  std::map<const CubeRenderTarget*, Target> targets_;
  Texture fallback_;
};

}  // namespace Platform::Gl
