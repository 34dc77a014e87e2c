// The glyph atlas reading fonts: the game's own font whole, and cut-off or damaged copies of it refused with a
// reason or read safely, never read outside the file.
#include "engine/render/gl/glyph_atlas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/render/gl/font_file.h"

namespace {

namespace fs = std::filesystem;

class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    font_ = Platform::FindRoundedFont(&why);
    if (font_.empty()) GTEST_SKIP() << why;
    std::ifstream in(font_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void TearDown() override { fs::remove(file_); }

  // Loads bytes as a font file; on success draws every printable ASCII glyph and its kerning with the next.
  bool LoadAndDraw(const std::string& bytes, std::string& why) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
    Platform::GlyphAtlas atlas;
    if (!atlas.Load(file_.string(), &why)) return false;
    // What the HUD and the labels write, with a kerning pair each.
    for (const char32_t c : std::u32string(U"Day 0123456789/$+-.,:AVTo\u2014")) {
      atlas.Get(c);
      atlas.Kerning(c, U'a');
    }
    atlas.Get(U'\u00e9');
    atlas.Get(U'\U0001F355');
    return true;
  }

  std::string font_, bytes_;
  const fs::path file_ = fs::temp_directory_path() / ("glyph_atlas_test-" + std::to_string(getpid()) + ".ttf");
};

TEST_F(GlyphAtlasTest, TheGamesFontReadsWhole) {
  std::string why;
  EXPECT_TRUE(LoadAndDraw(bytes_, why)) << why;
  Platform::GlyphAtlas atlas;
  ASSERT_TRUE(atlas.Load(font_, &why)) << why;
  EXPECT_TRUE(atlas.Get(U'A').HasBox());
  EXPECT_GT(atlas.Get(U'A').advance, 0);
}

TEST_F(GlyphAtlasTest, ACutOffFontIsRefusedWithItsReason) {
  for (const size_t size : {size_t{40000}, size_t{30000}, bytes_.size() / 2, bytes_.size() - 1, size_t{1000},
                            size_t{100}, size_t{15}, size_t{3}, size_t{0}}) {
    SCOPED_TRACE(size);
    std::string why;
    EXPECT_FALSE(LoadAndDraw(bytes_.substr(0, size), why));
    EXPECT_NE(why.find(file_.string()), std::string::npos) << why;
    EXPECT_NE(why.find("TrueType font"), std::string::npos) << why;
  }
}

// Bytes changed anywhere, as a damaged download or disk does it: each copy is refused, or read without reading
// outside the file (the sanitizer build checks that part).
TEST_F(GlyphAtlasTest, ADamagedFontIsRefusedOrReadSafely) {
  std::mt19937 random(21);
  int refused = 0;
  for (int copy = 0; copy < 90; ++copy) {
    std::string damaged = bytes_;
    const int changes = 1 + copy % 8;
    for (int i = 0; i < changes; ++i) {
      // Half of the changes fall in the first kilobytes, where the tables' directory and headers are.
      const size_t range = i % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 4096);
      damaged[random() % range] = static_cast<char>(random());
    }
    std::string why;
    if (!LoadAndDraw(damaged, why)) {
      ++refused;
      EXPECT_NE(why.find(file_.string()), std::string::npos) << why;
    }
  }
  EXPECT_GT(refused, 0) << "no damage was found in 90 damaged copies";
}

}  // namespace
