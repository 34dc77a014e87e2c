// PNG files of read-back frames.
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/media/media_entries.h"

namespace Platform {

bool WritePngFile(const Image& image, const std::string& path, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (image.width <= 0 || image.height <= 0) return fail("no frame was drawn");
  // Encoded in memory first, so that every write to the file is checked (the encoder's own file writing is not).
  std::string encoded;
  const int made = stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
      },
      &encoded, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  if (!made) return fail("the picture could not be encoded");

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return fail(std::strerror(errno));
  errno = 0;
  bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
  written = std::fflush(file) == 0 && written;
  const int writeError = errno;
  written = std::fclose(file) == 0 && written;
  if (written) return true;
  const int cause = writeError ? writeError : errno;
  // A cut-off picture is worse than none; a device or a pipe given as the path stays, of course.
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
  return fail(cause ? std::strerror(cause) : "it could not be written whole");
}

}  // namespace Platform
