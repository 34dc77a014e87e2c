#pragma once
// Draws sprite batches with the sprite shader: glyphs from the font atlas, images by name.
#include <functional>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/gl/sprite_batch.h"

namespace Platform::Gl {

class SpriteRenderer {
 public:
  SpriteRenderer();
  // Draws a batch through viewProjection; the caller sets depth and blending. images gives the texture of
  // an image name. Returns the number of draw calls made.
  int Draw(const SpriteBatch& batch, const glm::mat4& viewProjection, GLuint atlas,
           const std::function<GLuint(const std::string&)>& images);

 private:
  Program program_;
  GLint viewProjection_ = -1;
  VertexArray vertexArray_;
  Buffer vertices_;
};

}  // namespace Platform::Gl
