#pragma once
// Textures: images from the content folder's images/ (PNG files), loaded once by name, and a plain white
// one for surfaces without an image.
#include <filesystem>
#include <map>
#include <string>

#include "engine/render/gl/gl_handles.h"

namespace Platform::Gl {

class ImageTextures {
 public:
  ImageTextures();
  // Images are read from folder/images/<name>.png; an empty folder has no images.
  void SetFolder(const std::filesystem::path& folder);

  // The texture of an image name, read on first use; white for "" and, after one logged error, for an image
  // that cannot be read.
  GLuint Get(const std::string& name);
  GLuint White() const { return white_.get(); }

 private:
  std::filesystem::path folder_;
  Texture white_;
  std::map<std::string, Texture, std::less<>> loaded_;
};

}  // namespace Platform::Gl
