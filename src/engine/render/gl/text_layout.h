#pragma once
// Setting a UTF-8 text in glyphs of the atlas: lines centred on each other, the block's top-left corner at
// the origin, y up.
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/gl/glyph_atlas.h"

namespace Platform {

struct PlacedGlyph {
  Vector2 min, max;
  Vector2 uvMin, uvMax;
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  // Width of the widest line and height of all lines.
  Vector2 size{0, 0};
  // Where each line starts in glyphs, and its width (kept to reuse the storage).
  std::vector<std::pair<size_t, float>> lines;
};

// Lays out text with a line height of lineHeight (in whatever units the caller draws in); out keeps its
// storage between calls.
void LayOutText(GlyphAtlas& atlas, std::string_view utf8, float lineHeight, TextBlock& out);

// The next code point of a UTF-8 text, advancing at; malformed bytes read as U+FFFD one byte at a time.
char32_t NextCodepoint(std::string_view text, size_t& at);

}  // namespace Platform
