// Fuzzes the glyph atlas with the bytes of a font file (EIGHTSLICES_FONT): it must refuse the file with its reason,
// or read it and make the glyphs and kerning of the game's texts, never reading outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/glyph_atlas.h"

namespace {

// Made once and never destroyed: the clean-up at exit still needs it.
const std::filesystem::path& File() {
  static const auto* file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "eightslices-font-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(std::filesystem::path(pattern) / "input.ttf");
  }();
  return *file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(File().parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(File(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Platform::GlyphAtlas atlas;
  std::string why;
  if (!atlas.Load(File().string(), &why)) return 0;
  for (const char32_t c : std::u32string(U"Day 0123456789/$+-AVTo\u2014\u00e9?")) {
    atlas.Get(c);
    atlas.Kerning(c, U'a');
  }
  return 0;
}
