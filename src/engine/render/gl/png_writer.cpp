// PNG files of read-back frames.
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "engine/media/media_entries.h"

namespace Platform {

bool WritePngFile(const Image& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    if (error) *error = "no frame was drawn";
    return false;
  }
  errno = 0;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = errno ? std::strerror(errno) : "it cannot be written";
    return false;
  }
  return true;
}

}  // namespace Platform
