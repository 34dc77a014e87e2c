// The OpenGL renderer of the engine's scene.
#include <epoxy/gl.h>

#include "platform/engine.h"
#include "platform/renderer.h"

namespace Platform {
namespace {

class GlRenderer : public Renderer {
 public:
  explicit GlRenderer(Engine& engine) : engine_(engine) {}

  void DrawFrame(Vector2 drawableSize) override {
    width_ = static_cast<int>(drawableSize.x);
    height_ = static_cast<int>(drawableSize.y);
    glViewport(0, 0, width_, height_);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_ = {};
  }

  Image ReadPixels() const override {
    Image image{width_, height_, std::vector<std::uint8_t>(static_cast<size_t>(width_) * height_ * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // OpenGL reads rows from the bottom; an image keeps them from the top.
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_ / 2; ++y)
      std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                       image.rgba.begin() + (height_ - 1 - y) * row);
    return image;
  }

  RenderStats Stats() const override { return stats_; }

 private:
  [[maybe_unused]] Engine& engine_;
  int width_ = 0;
  int height_ = 0;
  RenderStats stats_;
};

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(Engine& engine) { return std::make_unique<GlRenderer>(engine); }

}  // namespace Platform
