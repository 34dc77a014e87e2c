/*
 * Loads the content folder's PNG images as textures on first use and keeps them by name. A plain
 * white pixel answers for an empty name or an unreadable image, so callers get a texture to bind
 * either way. The handles stay in the cache; callers receive bare names, which changing the folder
 * invalidates.
 */
#include "platform/backends/gl_textures.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Platform::Gl {
namespace {

Texture Upload(int width, int height, const std::uint8_t* rgba) {
  Texture texture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The minifying filter set next reads mipmaps, so they must exist.
  glGenerateMipmap(GL_TEXTURE_2D);
  SetSampling(GL_TEXTURE_2D, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
  return texture;
}

}  // namespace

ImageTextures::ImageTextures() {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = Upload(1, 1, white);
}

void ImageTextures::SetFolder(const std::filesystem::path& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  loaded_.clear();
}

GLuint ImageTextures::Get(const std::string& name) {
  if (name.empty()) return white_.get();
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second ? it->second.get() : white_.get();
  const std::filesystem::path path = folder_ / "images" / (name + ".png");
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = folder_.empty() ? nullptr : stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    // Said on stderr rather than in the game's log, whose lines must not depend on whether a window draws.
    fmt::print(stderr, "{}: the image cannot be read ({})\n", path.string(),
               folder_.empty() ? "no content folder" : stbi_failure_reason());
    // The empty handle remembers the failure: later calls find it and return white without reading
    // the disk or printing again.
    loaded_.emplace(name, Texture());
    return white_.get();
  }
  // Images keep their top row first; textures count v from the bottom.
  std::vector<std::uint8_t> flipped(static_cast<size_t>(width) * height * 4);
  const size_t row = static_cast<size_t>(width) * 4;
  // With a height of 3, row 0 of the copy comes from row 2 of the image, row 1 from 1 and row 2
  // from 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels + static_cast<size_t>(height - 1 - y) * row, row,
                flipped.begin() + static_cast<ptrdiff_t>(y * row));
  stbi_image_free(pixels);
  return loaded_.emplace(name, Upload(width, height, flipped.data())).first->second.get();
}

}  // namespace Platform::Gl
