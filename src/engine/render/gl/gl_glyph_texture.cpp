/*
 * Mirrors the CPU glyph atlas in one single-channel texture: the constructor uploads it whole, and
 * Current sends just the rows marked dirty since the last MarkUploaded. Glyphs must therefore be
 * in the atlas before Current is called for the draw that shows them.
 */
#include "engine/render/gl/gl_glyph_texture.h"

#include <stdexcept>

namespace Platform::Gl {

GlyphTexture::GlyphTexture(const std::string& fontPath) : texture_(MakeTexture()) {
  std::string why;
  if (!atlas_.Load(fontPath, &why)) throw std::runtime_error(why);
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas_.Pixels().data());
  SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
  atlas_.MarkUploaded();
}

GLuint GlyphTexture::Current() {
  if (atlas_.DirtyFirstRow() <= atlas_.DirtyLastRow()) {
    const int first = atlas_.DirtyFirstRow();
    // Both ends count: dirty rows 10 to 12 make 3 rows.
    const int rows = atlas_.DirtyLastRow() - first + 1;
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, rows, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.Pixels().data() + static_cast<size_t>(first) * GlyphAtlas::kSize);
    atlas_.MarkUploaded();
  }
  return texture_.get();
}

}  // namespace Platform::Gl
