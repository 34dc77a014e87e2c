#pragma once
// Draws the engine's scene (meshes, cameras, labels, particles) and its on-screen widgets into the current
// OpenGL context, which a Window provides. Game code sees only this header; OpenGL lives in backends/.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math_types.h"

namespace Platform {

class Engine;
class CubeRenderTarget;

// Pixels read back from the framebuffer: RGBA, 8 bits a channel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Writes an image as a PNG file; false with *error set when it cannot be written.
bool WritePng(const Image& image, const std::string& path, std::string* error);

struct RenderStats {
  // Every draw call of the frame: shadow map, cube-map faces, scene, particles, labels, editor guides (while
  // they are switched on) and HUD.
  int drawCalls = 0;
  // The part of drawCalls that drew the shadow map.
  int shadowDrawCalls = 0;
  // Mesh copies drawn by the cameras (each once, however many passes drew it).
  int meshes = 0;
  // Mesh copies drawn into the shadow map.
  int shadowCasters = 0;
  // Cube-map faces drawn this frame.
  int cubemapFaces = 0;
  int particles = 0;
  // Shader programs built so far; the ones only some surfaces need are built the first time a frame shows one.
  int programs = 0;
};

class Renderer {
 public:
  // A renderer of the engine's scene in the context current on this thread; nullptr with *error set when it
  // cannot draw here (no usable context, shaders that do not build, no font for the text).
  static std::unique_ptr<Renderer> Create(Engine& engine, std::string* error = nullptr);

  virtual ~Renderer() = default;

  // Draws one frame of the engine's current state into the default framebuffer of this size in pixels, and
  // serves the cube-map renders the cameras asked for.
  virtual void DrawFrame(Vector2 drawableSize) = 0;
  // Whether frames are kept apart from the window (the default), so that ReadPixels reads the last one also
  // after the window was presented; a screenshot at the end of a run needs that. Otherwise frames go straight
  // into the window, whose size the drawable size must then be, a copy less a frame.
  virtual void KeepPictures(bool keep) = 0;
  // The last frame drawn, as the player saw it: while pictures are kept also after the window was presented,
  // otherwise until then.
  virtual Image ReadPixels() const = 0;
  // Figures of the last frame drawn.
  virtual RenderStats Stats() const = 0;
  // Returns once the GPU has finished everything asked of it so far (for timing frames).
  virtual void WaitUntilDrawn() const = 0;

  // Where a world point showed in the last frame, in pixels from the picture's top-left corner as ReadPixels
  // counts them, through the first camera that drew; nothing when no camera drew or the point lies behind it.
  virtual std::optional<Vector2> WorldToPixels(Vector3 world) const = 0;
  // One face (0..5: +X, -X, +Y, -Y, +Z, -Z) of a cube target as last drawn; rows from the top as the face's
  // own picture shows them. Empty when the target was never drawn into.
  virtual Image ReadCubeFace(const CubeRenderTarget& target, int face) const = 0;
};

}  // namespace Platform
