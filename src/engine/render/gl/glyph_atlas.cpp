/*
 * Makes glyphs on demand: Get looks in glyphs_, and on a miss Make renders a distance field with
 * stb_truetype, packs it into pixels_ and widens the range of dirty rows that an uploader reads
 * and then resets with MarkUploaded. Load has to succeed before Get or Kerning, since both read
 * the face it sets up. Glyphs fill shelves from left to right, and the space they take is not
 * given back.
 */
#include "engine/render/gl/glyph_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/gl/font_check.h"

namespace Platform {

struct GlyphAtlas::Face {
  stbtt_fontinfo info;
};

GlyphAtlas::GlyphAtlas() : face_(std::make_unique<Face>()), pixels_(static_cast<size_t>(kSize) * kSize, 0) {}
// Defined here, where Face is complete, because unique_ptr needs the full type to delete it.
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::error_code failed;
  // When the size cannot be read, file_size gives the largest possible value, so that case is
  // refused here too.
  if (!std::filesystem::is_regular_file(path, failed) || std::filesystem::file_size(path, failed) > kMostFontBytes) {
    if (error) *error = path + ": not a font file (a regular file of at most 64 MB)";
    return false;
  }
  fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The reader finds the font's start in the first 16 bytes, and trusts the rest: it is checked first.
  const int offset = fontData_.size() < 16 ? -1 : stbtt_GetFontOffsetForIndex(fontData_.data(), 0);
  if (offset < 0) {
    if (error) *error = path + ": not a TrueType font that can be read";
    return false;
  }
  if (const auto problem = Gl::CheckTrueType(fontData_, static_cast<std::uint32_t>(offset))) {
    if (error) *error = path + ": a damaged TrueType font (" + *problem + ")";
    return false;
  }
  // The face keeps a pointer into fontData_ instead of a copy, so those bytes must stay unchanged
  // for as long as the face is used.
  if (!stbtt_InitFont(&face_->info, fontData_.data(), offset)) {
    if (error) *error = path + ": not a TrueType font that can be read";
    return false;
  }
  scale_ = stbtt_ScaleForPixelHeight(&face_->info, kBaseSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  // Fonts give the descent as a negative height below the baseline; the sign is turned so that it
  // can be added to the ascent.
  descent_ = -static_cast<float>(descent) * scale_;
  glyphs_.clear();
  return true;
}

// The returned reference survives later insertions, as unordered_map does not move its elements,
// but not another Load, which clears the map. If '?' itself cannot be made, an empty glyph is
// stored for it, which also ends the recursion.
const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t codepoint) {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  Glyph glyph;
  if (!Make(codepoint, glyph)) {
    // Remember the stand-in, so a missing glyph costs one look-up from then on.
    if (codepoint != U'?') glyph = Get(U'?');
  }
  return glyphs_.emplace(codepoint, glyph).first->second;
}

bool GlyphAtlas::Make(char32_t codepoint, Glyph& out) {
  // Index 0 means the face has no such glyph. A space is let through even then, so that it still
  // advances the pen.
  const int index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint));
  // A map may name glyphs the font does not have.
  if (index >= face_->info.numGlyphs || (index == 0 && codepoint != U' ')) return false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A glyph box larger than the atlas would not fit anyway, and its distance field could be gigabytes.
  if (stbtt_GetGlyphBox(&face_->info, index, &x0, &y0, &x1, &y1) &&
      (static_cast<float>(x1 - x0) * scale_ > kSize || static_cast<float>(y1 - y0) * scale_ > kSize))
    return false;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face_->info, index, &advance, &bearing);
  out.advance = static_cast<float>(advance) * scale_;
  int width = 0, height = 0, x = 0, y = 0;
  // The outline lies at 128 and each texel changes the value by 0.5 * 255 / 6 = 21.25, so six
  // texels outside it the value has fallen by 127.5, to about 0.
  const float perTexel = 0.5f * 255.0f / kPadding;
  unsigned char* field =
      stbtt_GetGlyphSDF(&face_->info, scale_, index, kPadding, 128, perTexel, &width, &height, &x, &y);
  if (!field) return true;  // a blank: it only advances the pen
  // One texel stays free around each glyph, so that filtering does not mix neighbours. At shelfX_
  // 1 a width of 1022 just fits (1 + 1022 + 1 = 1024); anything that does not fit starts a new
  // shelf below the tallest glyph of this one.
  if (shelfX_ + width + 1 > kSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + 1 > kSize) {
    stbtt_FreeSDF(field, nullptr);
    return false;
  }
  for (int row = 0; row < height; ++row)
    std::copy_n(field + row * width, width, pixels_.begin() + (shelfY_ + row) * kSize + shelfX_);
  stbtt_FreeSDF(field, nullptr);
  // The field's offsets count y downwards, so the signs turn and top and bottom swap: y = -30 with
  // height 40 gives min.y = -10 and max.y = 30.
  out.min = {static_cast<float>(x), -static_cast<float>(y + height)};
  out.max = {static_cast<float>(x + width), -static_cast<float>(y)};
  // Image row 0 is v 0; the glyph's top row is its smallest v.
  out.uvMin = {static_cast<float>(shelfX_) / kSize, static_cast<float>(shelfY_ + height) / kSize};
  out.uvMax = {static_cast<float>(shelfX_ + width) / kSize, static_cast<float>(shelfY_) / kSize};
  dirtyFirst_ = std::min(dirtyFirst_, shelfY_);
  dirtyLast_ = std::max(dirtyLast_, shelfY_ + height - 1);
  shelfX_ += width + 1;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left), static_cast<int>(right))) *
         scale_;
}

void GlyphAtlas::MarkUploaded() {
  // An empty range whose ends are such that the next min and max in Make give exactly the new
  // glyph's rows.
  dirtyFirst_ = kSize;
  dirtyLast_ = -1;
}

}  // namespace Platform
