/*
 * Turns shapes into one list of vertices, with runs marking the stretches that can be drawn in one
 * go. Clear starts a new collection; Add and Line then append to the run that RunFor picks.
 * Entries of runs_ beyond runCount_ are leftovers waiting for reuse.
 */
#include "engine/render/gl/sprite_batch.h"

#include <algorithm>

namespace Platform {

void SpriteBatch::Clear() {
  vertices_.clear();
  runCount_ = 0;
}

SpriteRun& SpriteBatch::RunFor(const std::string& image, bool lines) {
  if (runCount_ > 0) {
    SpriteRun& last = runs_[runCount_ - 1];
    // Only the last run may be continued; joining an earlier one would change which shape covers
    // which.
    if (last.lines == lines && last.image == image) return last;
  }
  // Runs are reused from earlier frames to keep their strings' storage.
  if (runCount_ == runs_.size()) runs_.emplace_back();
  SpriteRun& run = runs_[runCount_++];
  // A run starts at the current end of the vertices, so RunFor has to be called before the shape's
  // own are appended.
  run.first = vertices_.size();
  run.count = 0;
  run.image = image;
  run.lines = lines;
  return run;
}

void SpriteBatch::Add(const SpriteQuad& quad, const std::string& image) {
  SpriteRun& run = RunFor(quad.mode == SpriteMode::Image ? image : std::string(), false);
  // The radius is held to the shorter half side: a 20 by 6 panel asking for 10 gets 3.
  const glm::vec4 shape(quad.halfSize, std::min(quad.cornerRadius, std::min(quad.halfSize.x, quad.halfSize.y)),
                        static_cast<float>(quad.mode));
  const Vector2 extra(quad.fill, quad.outline);
  const Vector2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  for (int corner : {0, 1, 2, 0, 2, 3})
    vertices_.push_back(
        {quad.corners[corner], quad.uv[corner], quad.color, signs[corner] * quad.halfSize, shape, extra});
  run.count += 6;
}

void SpriteBatch::Line(Vector3 from, Vector3 to, Color color) {
  SpriteRun& run = RunFor({}, true);
  // A panel far larger than the line: every point of it is inside, so the line shows in its plain colour.
  const glm::vec4 shape(1e6f, 1e6f, 0, static_cast<float>(SpriteMode::Panel));
  vertices_.push_back({from, {0, 0}, color, {0, 0}, shape, {1, 0}});
  vertices_.push_back({to, {0, 0}, color, {0, 0}, shape, {1, 0}});
  run.count += 2;
}

SpriteQuad ScreenPanel(Vector2 min, Vector2 size, Color color, float cornerRadius) {
  SpriteQuad quad;
  quad.corners[0] = {min, 0};
  quad.corners[1] = {min.x + size.x, min.y, 0};
  quad.corners[2] = {min + size, 0};
  quad.corners[3] = {min.x, min.y + size.y, 0};
  quad.color = color;
  quad.halfSize = size / 2.0f;
  quad.cornerRadius = cornerRadius;
  return quad;
}

}  // namespace Platform
