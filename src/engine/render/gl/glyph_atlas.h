#pragma once
// Glyphs of one TrueType face as signed distance fields in one atlas image: each glyph is made once, at a
// fixed size, the first time some text needs it, and draws crisp at any size on screen because the edge is
// found from the distance per pixel drawn rather than from a stored coverage.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math_types.h"

namespace Platform {

class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;
  // The glyphs' line height in atlas texels.
  static constexpr float kBaseSize = 48;
  // Texels of distance around each glyph; the distance falls by 0.5 over this many texels.
  static constexpr int kPadding = 6;
  // No font the game draws with comes near this.
  static constexpr std::uintmax_t kMostFontBytes = 64u << 20;

  struct Glyph {
    // Where the glyph's box sits from the pen on the baseline, in atlas texels, y up; empty for blanks.
    Vector2 min{0, 0}, max{0, 0};
    Vector2 uvMin{0, 0}, uvMax{0, 0};
    float advance = 0;
    bool HasBox() const { return max.x > min.x; }
  };

  GlyphAtlas();
  ~GlyphAtlas();
  // Reads a TrueType file; false with *error set when it cannot be used.
  bool Load(const std::string& path, std::string* error);

  // The glyph of a code point, made on first use; a code point the face lacks, or one that no longer fits
  // in the atlas, gives the glyph of '?'.
  const Glyph& Get(char32_t codepoint);
  // Extra advance between two code points, in atlas texels.
  float Kerning(char32_t left, char32_t right) const;
  // Above and below the baseline, in atlas texels; their sum is kBaseSize.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }

  // The atlas image (one byte a texel, rows from the top of the image's memory = v 0).
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // Rows changed since the last MarkUploaded; empty when none (first > last).
  int DirtyFirstRow() const { return dirtyFirst_; }
  int DirtyLastRow() const { return dirtyLast_; }
  void MarkUploaded();

 private:
  bool Make(char32_t codepoint, Glyph& out);

  struct Face;
  std::unique_ptr<Face> face_;
  std::vector<std::uint8_t> fontData_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  float scale_ = 0;
  float ascent_ = 0;
  float descent_ = 0;
  int shelfX_ = 1;
  int shelfY_ = 1;
  int shelfHeight_ = 0;
  int dirtyFirst_ = kSize;
  int dirtyLast_ = -1;
};

}  // namespace Platform
