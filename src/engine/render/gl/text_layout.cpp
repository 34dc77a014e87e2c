/*
 * Decodes UTF-8 text and sets its glyphs in two passes. The first moves a pen along each line and
 * records where lines start and how wide they are; the second shifts the lines to the middle,
 * which has to wait until the widest is known.
 */
#include "engine/render/gl/text_layout.h"

#include <algorithm>

namespace Platform {

// The caller must keep at below the text's size, as the lead byte is read unchecked.
char32_t NextCodepoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++at;
    return U'\uFFFD';
  }
  // The whole sequence must fit: a three-byte lead at index 4 needs a size of at least 7.
  if (at + static_cast<size_t>(extra) >= text.size()) {
    ++at;
    return U'\uFFFD';
  }
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return U'\uFFFD';
    }
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  at += static_cast<size_t>(extra) + 1;
  return cp;
}

void LayOutText(GlyphAtlas& atlas, std::string_view utf8, float lineHeight, TextBlock& out) {
  out.glyphs.clear();
  out.size = {0, 0};
  const float scale = lineHeight / GlyphAtlas::kBaseSize;
  float penX = 0;
  float baseline = -atlas.Ascent() * scale;
  size_t lineStart = 0;
  char32_t previous = 0;
  // Each line's first glyph and width, to centre the lines on the widest once it is known.
  auto& lines = out.lines;
  lines.clear();
  auto endLine = [&] {
    lines.emplace_back(lineStart, penX);
    out.size.x = std::max(out.size.x, penX);
    lineStart = out.glyphs.size();
  };
  for (size_t at = 0; at < utf8.size();) {
    const char32_t cp = NextCodepoint(utf8, at);
    if (cp == U'\n') {
      endLine();
      penX = 0;
      baseline -= lineHeight;
      previous = 0;
      continue;
    }
    const GlyphAtlas::Glyph& glyph = atlas.Get(cp);
    if (previous) penX += atlas.Kerning(previous, cp) * scale;
    // Glyphs without a box still move the pen below.
    if (glyph.HasBox())
      out.glyphs.push_back({Vector2(penX, baseline) + glyph.min * scale, Vector2(penX, baseline) + glyph.max * scale,
                            glyph.uvMin, glyph.uvMax});
    penX += glyph.advance * scale;
    previous = cp;
  }
  // The last line has no newline to close it; an empty text thus still counts as one line high.
  endLine();
  out.size.y = lineHeight * static_cast<float>(lines.size());
  for (size_t l = 0; l < lines.size(); ++l) {
    const size_t end = l + 1 < lines.size() ? lines[l + 1].first : out.glyphs.size();
    const float shift = (out.size.x - lines[l].second) / 2;
    for (size_t g = lines[l].first; g < end; ++g) {
      out.glyphs[g].min.x += shift;
      out.glyphs[g].max.x += shift;
    }
  }
}

}  // namespace Platform
