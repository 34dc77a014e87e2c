/*
 * Collects debug primitives for the current frame while switched on. All calls share one static
 * state, and the list is emptied lazily, by the first add or read that sees a new frame number.
 */
#include "engine/render/guides.h"

#include "engine/core/time.h"

namespace Platform::Guides {
namespace {

struct Collected {
  bool enabled = false;
  long long frame = -1;  // the frame whose primitives are kept
  std::vector<Primitive> primitives;
};

Collected& State() {
  static Collected state;
  return state;
}

// Forgets the primitives of earlier frames; the storage is kept for the next ones.
std::vector<Primitive>& FrameList() {
  Collected& s = State();
  if (s.frame != Time::FrameCount()) {
    s.frame = Time::FrameCount();
    s.primitives.clear();
  }
  return s.primitives;
}

void Add(const Primitive& primitive) {
  if (State().enabled) FrameList().push_back(primitive);
}

}  // namespace

bool Enabled() { return State().enabled; }

void SetEnabled(bool enabled) {
  State().enabled = enabled;
  // Emptied at once, so that a read later in the same frame finds nothing.
  if (!enabled) State().primitives.clear();
}

void Line(Vector3 from, Vector3 to, Color color) { Add({Primitive::Kind::Line, from, to, 0, color}); }

// The direction is not normalised: its length is the length drawn.
void Ray(Vector3 from, Vector3 direction, Color color) { Line(from, from + direction, color); }

void WireBox(Vector3 centre, Vector3 size, Color color) { Add({Primitive::Kind::WireBox, centre, size, 0, color}); }

void Sphere(Vector3 centre, float radius, Color color) {
  Add({Primitive::Kind::Sphere, centre, {0, 0, 0}, radius, color});
}

// Going through FrameList keeps a frame that added nothing from returning the previous frame's
// primitives.
const std::vector<Primitive>& CurrentFrame() { return FrameList(); }

}  // namespace Platform::Guides
