#pragma once
// The glyph atlas on the GPU: glyphs are made on the CPU as text needs them, and the rows they changed are
// uploaded before the next draw that shows them.
#include <string>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/gl/glyph_atlas.h"

namespace Platform::Gl {

class GlyphTexture {
 public:
  // Reads the font; throws std::runtime_error when it cannot be used.
  explicit GlyphTexture(const std::string& fontPath);

  GlyphAtlas& Atlas() { return atlas_; }
  // Uploads what changed in the atlas, then returns the texture.
  GLuint Current();

 private:
  GlyphAtlas atlas_;
  Texture texture_;
};

}  // namespace Platform::Gl
