#include "engine/render/gl/mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Round shapes are cut into few sides, for the low-poly look and because every vertex costs on a phone (or a
// software rasteriser): discs and pizzas, which show large, get more than the balls and capsules that
// characters are made of.
constexpr int kRoundSides = 24;
constexpr int kBallSides = 12;
constexpr int kBallRings = 8;

class Builder {
 public:
  std::uint16_t Vertex(Vector3 position, Vector3 normal, Vector2 uv) {
    geometry_.vertices.push_back({position, glm::normalize(normal), uv});
    return static_cast<std::uint16_t>(geometry_.vertices.size() - 1);
  }
  // A triangle whose winding is turned, if needed, so that its face normal points along outward.
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, Vector3 outward) {
    const auto& v = geometry_.vertices;
    const Vector3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (glm::dot(face, outward) < 0) std::swap(b, c);
    geometry_.indices.insert(geometry_.indices.end(), {a, b, c});
  }
  // The triangle's own outward direction is its vertices' mean normal.
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const auto& v = geometry_.vertices;
    Triangle(a, b, c, v[a].normal + v[b].normal + v[c].normal);
  }
  void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat rectangle from a corner and two edges, facing normal.
  void FlatQuad(Vector3 corner, Vector3 u, Vector3 v, Vector3 normal) {
    const auto a = Vertex(corner, normal, {0, 0});
    const auto b = Vertex(corner + u, normal, {1, 0});
    const auto c = Vertex(corner + u + v, normal, {1, 1});
    const auto d = Vertex(corner + v, normal, {0, 1});
    Quad(a, b, c, d);
  }
  // A flat disc at height y facing up or down, of unit radius, between two angles about y (from +z to +x).
  void Fan(float y, float from, float to, int sides, bool up) {
    const Vector3 normal(0, up ? 1.0f : -1.0f, 0);
    const auto centre = Vertex({0, y, 0}, normal, {0.5f, 0.5f});
    std::uint16_t previous = 0;
    for (int i = 0; i <= sides; ++i) {
      const float angle = from + (to - from) * static_cast<float>(i) / static_cast<float>(sides);
      const Vector3 p(std::sin(angle), y, std::cos(angle));
      const auto current = Vertex(p, normal, {0.5f + 0.5f * p.x, 0.5f + 0.5f * p.z});
      if (i > 0) Triangle(centre, previous, current, normal);
      previous = current;
    }
  }
  // The round side of a unit-radius cylinder between two heights and two angles, with smooth normals.
  void Side(float bottom, float top, float from, float to, int sides) {
    std::uint16_t previousLow = 0, previousHigh = 0;
    for (int i = 0; i <= sides; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(sides);
      const float angle = from + (to - from) * t;
      const Vector3 out(std::sin(angle), 0, std::cos(angle));
      const auto low = Vertex(out + Vector3(0, bottom, 0), out, {t, 0});
      const auto high = Vertex(out + Vector3(0, top, 0), out, {t, 1});
      if (i > 0) Quad(previousLow, low, high, previousHigh);
      previousLow = low;
      previousHigh = high;
    }
  }
  // Rings of a unit sphere from latitude `from` to `to` (radians, -pi/2 at the bottom), lifted by yOffset.
  void SphereBand(float from, float to, int rings, float yOffset) {
    std::vector<std::uint16_t> previous;
    for (int r = 0; r <= rings; ++r) {
      const float latitude = from + (to - from) * static_cast<float>(r) / static_cast<float>(rings);
      std::vector<std::uint16_t> ring;
      for (int s = 0; s <= kBallSides; ++s) {
        const float longitude = 2 * kPi * static_cast<float>(s) / kBallSides;
        const Vector3 n(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                        std::cos(latitude) * std::cos(longitude));
        ring.push_back(
            Vertex(n + Vector3(0, yOffset, 0), n, {static_cast<float>(s) / kBallSides, latitude / kPi + 0.5f}));
      }
      if (r > 0)
        for (int s = 0; s < kBallSides; ++s) {
          // Degenerate triangles at the poles are harmless; skip them to keep the index list short.
          if (std::cos(from + (to - from) * static_cast<float>(r - 1) / rings) > 1e-4f)
            Triangle(previous[s], previous[s + 1], ring[s + 1]);
          if (std::cos(latitude) > 1e-4f) Triangle(previous[s], ring[s + 1], ring[s]);
        }
      previous = std::move(ring);
    }
  }
  MeshGeometry Take() { return std::move(geometry_); }

 private:
  MeshGeometry geometry_;
};

MeshGeometry UnitBox() {
  Builder b;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 n = axes[a] * sign;
      const Vector3 u = axes[(a + 1) % 3];
      const Vector3 v = axes[(a + 2) % 3];
      b.FlatQuad(n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
    }
  return b.Take();
}

// A rectangle of 1 x 1 in the plane of u and v, drawn from both sides.
MeshGeometry UnitSheet(Vector3 u, Vector3 v, Vector3 normal) {
  Builder b;
  b.FlatQuad(-0.5f * (u + v), u, v, normal);
  b.FlatQuad(-0.5f * (u + v), u, v, -normal);
  return b.Take();
}

MeshGeometry UnitCylinder() {
  Builder b;
  b.Side(-0.5f, 0.5f, 0, 2 * kPi, kRoundSides);
  b.Fan(0.5f, 0, 2 * kPi, kRoundSides, true);
  b.Fan(-0.5f, 0, 2 * kPi, kRoundSides, false);
  return b.Take();
}

// Radius 1, overall height `height` (at least 2), centred.
MeshGeometry Capsule(float height) {
  Builder b;
  const float half = std::max(0.0f, height / 2 - 1);
  b.SphereBand(-kPi / 2, 0, kBallRings / 2, -half);
  if (half > 0) b.Side(-half, half, 0, 2 * kPi, kBallSides);
  b.SphereBand(0, kPi / 2, kBallRings / 2, half);
  return b.Take();
}

// A slice of a unit disc, 1 thick, opening `degrees` about +z with its tip at the origin.
MeshGeometry Wedge(float degrees) {
  Builder b;
  const float half = glm::radians(degrees) / 2;
  // An even count puts a corner on the middle of the arc, where the slice reaches furthest.
  int sides = std::max(2, static_cast<int>(std::ceil(degrees / 360.0f * kRoundSides * 1.5f)));
  sides += sides % 2;
  b.Fan(0.5f, -half, half, sides, true);
  b.Fan(-0.5f, -half, half, sides, false);
  b.Side(-0.5f, 0.5f, -half, half, sides);
  if (degrees < 360) {
    for (float edge : {-half, half}) {
      const Vector3 along(std::sin(edge), 0, std::cos(edge));
      // The cut faces look away from the wedge's middle.
      const Vector3 normal = glm::normalize(Vector3(along.z, 0, -along.x) * (edge < 0 ? -1.0f : 1.0f));
      b.FlatQuad({0, -0.5f, 0}, along, {0, 1, 0}, normal);
    }
  }
  return b.Take();
}

}  // namespace

MeshPlacement PlaceMesh(const Mesh& mesh) {
  using Shape = Mesh::Shape;
  const float r = mesh.radius;
  switch (mesh.shape) {
    case Shape::Box:
      return {{Shape::Box, 0}, mesh.size};
    case Shape::Plane:
      return {{Shape::Plane, 0}, {mesh.size.x, 1, mesh.size.z}};
    case Shape::Quad:
      return {{Shape::Quad, 0}, {mesh.size.x, mesh.size.y, 1}};
    case Shape::Sphere:
      return {{Shape::Sphere, 0}, {r, r, r}};
    case Shape::Cylinder:
      return {{Shape::Cylinder, 0}, {r, mesh.height, r}};
    case Shape::Capsule:
      return {{Shape::Capsule, r > 0 ? mesh.height / r : 2}, {r, r, r}};
    case Shape::Wedge:
      return {{Shape::Wedge, mesh.angle}, {r, mesh.height, r}};
  }
  return {};
}

MeshGeometry BuildGeometry(const GeometryKey& key) {
  using Shape = Mesh::Shape;
  switch (key.shape) {
    case Shape::Box:
      return UnitBox();
    case Shape::Plane:
      return UnitSheet({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    case Shape::Quad:
      return UnitSheet({1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    case Shape::Sphere: {
      Builder b;
      b.SphereBand(-kPi / 2, kPi / 2, kBallRings, 0);
      return b.Take();
    }
    case Shape::Cylinder:
      return UnitCylinder();
    case Shape::Capsule:
      return Capsule(key.proportion);
    case Shape::Wedge:
      return Wedge(std::clamp(key.proportion, 1.0f, 360.0f));
  }
  return {};
}

}  // namespace Platform
