// Fuzzes the glyph atlas with the bytes of a font file (EIGHTSLICES_FONT): it must refuse the file with its reason,
// or read it and make the glyphs and kerning of the game's texts, never reading outside the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/glyph_atlas.h"
#include "scratch_folder.h"

namespace {

const std::filesystem::path& File() {
  static const std::filesystem::path file = ScratchFolder("font") / "input.ttf";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  File();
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
