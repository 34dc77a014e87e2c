#include "engine/render/gl/gl_textures.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/gl/mip_chain.h"

namespace Platform::Gl {
namespace {

// Uploads an image with its whole mip chain.
Texture Upload(ImageLevel image) {
  Texture texture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (GLint level = 0;; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    if (image.width == 1 && image.height == 1) break;
    image = HalveImage(image);
  }
  SetSampling(GL_TEXTURE_2D, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
  return texture;
}

}  // namespace

ImageTextures::ImageTextures() { white_ = Upload({1, 1, {255, 255, 255, 255}}); }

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
    loaded_.emplace(name, Texture());
    return white_.get();
  }
  // Images keep their top row first; textures count v from the bottom.
  ImageLevel flipped{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels + static_cast<size_t>(height - 1 - y) * row, row,
                flipped.rgba.begin() + static_cast<ptrdiff_t>(y * row));
  stbi_image_free(pixels);
  return loaded_.emplace(name, Upload(std::move(flipped))).first->second.get();
}

}  // namespace Platform::Gl
