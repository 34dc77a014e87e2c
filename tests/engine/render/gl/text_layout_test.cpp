// Reading UTF-8 texts into code points, as the labels and the HUD set them.
#include "engine/render/gl/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u32string Decode(std::string_view text) {
  std::u32string out;
  // NextCodepoint moves at past what it read; the loop ends because bad bytes move it on too.
  for (size_t at = 0; at < text.size();) out += Platform::NextCodepoint(text, at);
  return out;
}

TEST(TextLayout, Utf8ReadsIntoCodePointsAndBadBytesIntoReplacements) {
  EXPECT_EQ(Decode("+$20"), U"+$20");
  EXPECT_EQ(Decode("Paused \u2014 tap"), U"Paused \u2014 tap");
  EXPECT_EQ(Decode("caf\xc3\xa9"), U"caf\u00e9");
  EXPECT_EQ(Decode("\xf0\x9f\x8d\x95!"), U"\U0001F355!");
  // The literal is split because b is a hex digit and would otherwise join the \xff escape.
  EXPECT_EQ(Decode("a\xff"
                   "b"),
            U"a\uFFFDb")
      << "a byte that starts nothing";
  EXPECT_EQ(Decode("a\xc3"), U"a\uFFFD") << "cut off at the end";
  // Two bytes of an unfinished three-byte sequence give two replacements, and the x after them is
  // still read.
  EXPECT_EQ(Decode("\xe2\x80"
                   "x"),
            U"\uFFFD\uFFFDx")
      << "a sequence broken in the middle";
}

}  // namespace
