#pragma once
// Flat shapes collected for one draw: rounded panels, glyphs, camera-facing particles and lines, in the order
// they are added (later ones cover earlier ones). Consecutive shapes share a draw unless an image or the kind
// of primitive changes between them.
#include <span>
#include <string>
#include <vector>

#include "engine/core/math_types.h"

namespace Platform {

struct SpriteVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
  Vector2 local;
  glm::vec4 shape;
  Vector2 extra;
};

struct SpriteRun {
  size_t first = 0;
  size_t count = 0;
  // The image name shown by image panels; empty for none.
  std::string image;
  bool lines = false;
};

// Shape modes the sprite shader knows.
enum class SpriteMode { Panel = 0, Glyph = 1, Sector = 2, Image = 3 };

// A four-cornered shape: corners from the bottom-left, counter-clockwise as seen by its viewer.
struct SpriteQuad {
  Vector3 corners[4];
  Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color color{1, 1, 1, 1};
  // Half its width and height, in the units its rounding and edges are measured in.
  Vector2 halfSize{0, 0};
  float cornerRadius = 0;
  SpriteMode mode = SpriteMode::Panel;
  // Sector: the share of a full turn shown. Glyph: outline width in distance units (0 for none).
  float fill = 1;
  float outline = 0;
};

class SpriteBatch {
 public:
  void Clear();
  void Add(const SpriteQuad& quad, const std::string& image = {});
  void Line(Vector3 from, Vector3 to, Color color);

  const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
  std::span<const SpriteRun> Runs() const { return {runs_.data(), runCount_}; }
  bool Empty() const { return vertices_.empty(); }

 private:
  SpriteRun& RunFor(const std::string& image, bool lines);
  std::vector<SpriteVertex> vertices_;
  std::vector<SpriteRun> runs_;
  size_t runCount_ = 0;
};

// An axis-aligned panel in picture pixels (y up) from its lower-left corner and size.
SpriteQuad ScreenPanel(Vector2 min, Vector2 size, Color color, float cornerRadius);

}  // namespace Platform
