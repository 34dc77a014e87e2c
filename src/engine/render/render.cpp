/*
 * Turns content JSON into meshes and materials, keeps each camera's queue of cube-map requests,
 * and registers the render components with their content fields. A mesh starts from its shape's
 * row in a table, takes over the given dimensions and is checked as a whole before it reaches the
 * caller. Materials are looked up by name through the content store, which is handed a callback
 * that parses the file. Cube-map requests gather in a camera until they are taken, which empties
 * its queue.
 */
#include "engine/render/render.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/scene_node.h"

namespace Platform {

using nlohmann::json;

// ---- Meshes ----------------------------------------------------------------------------------------

Mesh Mesh::Box(Vector3 size) {
  Mesh m;
  m.shape = Shape::Box;
  m.size = size;
  return m;
}

Mesh Mesh::Cylinder(float radius, float height) {
  Mesh m;
  m.shape = Shape::Cylinder;
  m.radius = radius;
  m.height = height;
  return m;
}

Mesh Mesh::Sphere(float radius) {
  Mesh m;
  m.shape = Shape::Sphere;
  m.radius = radius;
  return m;
}

Mesh Mesh::Capsule(float radius, float height) {
  // Cylinder fills in radius and height; the shape must be set afterwards, because Cylinder sets
  // its own.
  Mesh m = Cylinder(radius, height);
  m.shape = Shape::Capsule;
  return m;
}

Mesh Mesh::Wedge(float angleDegrees, float radius, float height) {
  Mesh m = Cylinder(radius, height);
  m.shape = Shape::Wedge;
  m.angle = angleDegrees;
  return m;
}

Mesh Mesh::Plane(Vector2 size) {
  Mesh m;
  m.shape = Shape::Plane;
  // The second component goes to z, so Plane({2, 3}) has size (2, 0, 3). The zero y is the missing
  // thickness, and Problem does not test it.
  m.size = {size.x, 0, size.y};
  return m;
}

Mesh Mesh::Quad(Vector2 size) {
  Mesh m;
  m.shape = Shape::Quad;
  m.size = {size.x, size.y, 0};
  return m;
}

// Looks only at the dimensions the shape uses and returns the first complaint. The tests ask for
// what is valid, so a NaN dimension fails them and is reported too.
std::string Mesh::Problem() const {
  const bool positive = radius > 0 && height > 0;
  switch (shape) {
    case Shape::Box:
      return size.x > 0 && size.y > 0 && size.z > 0 ? "" : "a box needs a positive size on every axis";
    case Shape::Plane:
      return size.x > 0 && size.z > 0 ? "" : "a plane needs a positive size";
    case Shape::Quad:
      return size.x > 0 && size.y > 0 ? "" : "a quad needs a positive size";
    case Shape::Sphere:
      return radius > 0 ? "" : "a sphere needs a positive radius";
    case Shape::Cylinder:
      return positive ? "" : "a cylinder needs a positive radius and height";
    case Shape::Capsule:
      if (!positive) return "a capsule needs a positive radius and height";
      // With radius 0.5 a height of 1 just passes, the two caps meeting with no straight part
      // between them; 0.9 is refused.
      return height >= 2 * radius ? "" : "a capsule's height includes both caps: at least twice its radius";
    case Shape::Wedge:
      if (!positive) return "a wedge needs a positive radius and height";
      return angle > 0 && angle <= 360 ? "" : "a wedge's angle is in degrees, above 0 and at most 360";
  }
  // Reached only when shape holds a value outside the enumerators.
  return "unknown shape";
}

namespace {

// One row of the shape table: the name used in content, the JSON keys the shape accepts, and the
// mesh that supplies each dimension the content leaves out.
struct ShapeKind {
  const char* name;
  Mesh::Shape shape;
  std::vector<std::string> dimensions;
  Mesh defaults;
};

// Built on the first call and kept until the program ends, so references to its rows stay valid
// after FindShape returns. Each default must pass Mesh::Problem, since naming a shape alone skips
// that check.
const std::vector<ShapeKind>& Shapes() {
  static const std::vector<ShapeKind> shapes{
      {"box", Mesh::Shape::Box, {"size"}, Mesh::Box({1, 1, 1})},
      {"cylinder", Mesh::Shape::Cylinder, {"radius", "height"}, Mesh::Cylinder(0.5f, 1)},
      {"sphere", Mesh::Shape::Sphere, {"radius"}, Mesh::Sphere(0.5f)},
      {"capsule", Mesh::Shape::Capsule, {"radius", "height"}, Mesh::Capsule(0.5f, 2)},
      {"wedge", Mesh::Shape::Wedge, {"angle", "radius", "height"}, Mesh::Wedge(45, 0.5f, 0.1f)},
      {"plane", Mesh::Shape::Plane, {"size"}, Mesh::Plane({1, 1})},
      {"quad", Mesh::Shape::Quad, {"size"}, Mesh::Quad({1, 1})},
  };
  return shapes;
}

const ShapeKind& FindShape(const json& name) {
  if (!name.is_string()) throw FieldError("a mesh needs a \"shape\" name");
  for (const ShapeKind& s : Shapes())
    if (name.get<std::string>() == s.name) return s;
  throw FieldError("unknown shape \"" + name.get<std::string>() +
                   "\" (box, cylinder, sphere, capsule, wedge, plane or quad)");
}

// A box reads three components, a plane or quad two, with the missing axis set to zero: 2 and 3
// become (2, 0, 3) for a plane and (2, 3, 0) for a quad. The mesh's shape must be set before this
// call.
void ReadSize(Mesh& mesh, const json& j, LoadContext& ctx) {
  if (mesh.shape == Mesh::Shape::Box) {
    FieldCodec<Vector3>::Read(mesh.size, j, ctx);
    return;
  }
  Vector2 flat{};
  FieldCodec<Vector2>::Read(flat, j, ctx);
  mesh.size = mesh.shape == Mesh::Shape::Plane ? Vector3(flat.x, 0, flat.y) : Vector3(flat.x, flat.y, 0);
}

}  // namespace

void FieldCodec<Mesh>::Read(Mesh& out, const json& j, LoadContext& ctx) {
  if (j.is_string()) {
    out = FindShape(j).defaults;
    return;
  }
  // The key must be known to exist before the lookup below, because indexing a const json object
  // with an absent key is undefined behaviour.
  if (!j.is_object() || !j.contains("shape")) throw FieldError("expected a shape name or {\"shape\": ...}");
  const ShapeKind& kind = FindShape(j["shape"]);
  // Works on a copy, so the table's defaults stay unchanged and out keeps its old value if
  // anything below throws.
  Mesh mesh = kind.defaults;
  for (const auto& [key, value] : j.items()) {
    if (key == "shape") continue;
    // Refuses a key that belongs to another shape, such as "height" on a sphere, instead of
    // dropping it silently. The tests below can then go by the key alone.
    if (std::find(kind.dimensions.begin(), kind.dimensions.end(), key) == kind.dimensions.end())
      throw FieldError(std::string("a ") + kind.name + " has no dimension \"" + key + "\"");
    if (key == "size") ReadSize(mesh, value, ctx);
    if (key == "radius") FieldCodec<float>::Read(mesh.radius, value, ctx);
    if (key == "height") FieldCodec<float>::Read(mesh.height, value, ctx);
    if (key == "angle") FieldCodec<float>::Read(mesh.angle, value, ctx);
  }
  // Checked after the loop because a rule may span two dimensions and keys may come in any order.
  // A capsule given only radius 1.5 keeps the default height 2, which is less than 3, and is
  // refused.
  if (std::string problem = mesh.Problem(); !problem.empty()) throw FieldError(problem);
  out = mesh;
}

// ---- Render targets and materials ------------------------------------------------------------------

CubeRenderTarget::CubeRenderTarget(std::string name, int size, int depthBits)
    : name_(std::move(name)), size_(size), depthBits_(depthBits) {}

float Material::GetFloat(std::string_view property) const {
  // The map's transparent comparator lets a string_view be looked up without building a string;
  // only the setters need one, for the stored key.
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
}

// Tells a stored 0 from a missing property, which GetFloat cannot.
bool Material::HasFloat(std::string_view property) const { return floats_.contains(property); }

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
  colors_.insert_or_assign(std::string(property), value);
}

Texture Material::GetTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? Texture{} : it->second;
}

void Material::SetTexture(std::string_view property, std::string image) {
  // Replaces the whole slot, so a cube target set earlier is let go; the overload below clears the
  // image name in the same way. A slot never holds both.
  textures_.insert_or_assign(std::string(property), Texture{std::move(image), nullptr});
}

void Material::SetTexture(std::string_view property, std::shared_ptr<CubeRenderTarget> cube) {
  textures_.insert_or_assign(std::string(property), Texture{"", std::move(cube)});
}

std::shared_ptr<Material> Material::FromJson(std::string name, const json& j, LoadContext& ctx) {
  // Built before name is moved into the material below.
  const std::string file = "materials/" + name + ".json";
  if (!j.is_object()) throw FieldError(file + ": expected a material (a JSON object)");
  auto material = std::make_shared<Material>(std::move(name));
  // Path of the entry being read, updated before each read so that the handler at the end can say
  // where it failed, as in "/floats/gloss".
  std::string where;
  // Runs read on every entry of a {name: value} property group.
  auto eachNamed = [&](const json& group, const std::function<void(const std::string&, const json&)>& read) {
    if (!group.is_object()) throw FieldError("expected {\"name\": value, ...}");
    // Each entry's path starts from this copy; appending to where itself would chain the names of
    // successive properties.
    const std::string base = where;
    for (const auto& [property, value] : group.items()) {
      where = base + "/" + property;
      read(property, value);
    }
  };
  try {
    for (const auto& [key, value] : j.items()) {
      where = "/" + key;
      if (key == "color") {
        FieldCodec<Color>::Read(material->baseColor_, value, ctx);
      } else if (key == "floats") {
        eachNamed(value, [&](const std::string& property, const json& v) {
          float f = 0;
          FieldCodec<float>::Read(f, v, ctx);
          material->SetFloat(property, f);
        });
      } else if (key == "colors") {
        eachNamed(value, [&](const std::string& property, const json& v) {
          Color c{};
          FieldCodec<Color>::Read(c, v, ctx);
          material->SetColor(property, c);
        });
      } else if (key == "textures") {
        eachNamed(value, [&](const std::string& property, const json& v) {
          std::string image;
          FieldCodec<std::string>::Read(image, v, ctx);
          CheckImage(image, ctx);
          material->SetTexture(property, image);
        });
      } else {
        throw FieldError("unknown material property (color, floats, colors or textures)");
      }
    }
  } catch (const FieldError& e) {
    // Puts the file and path in front of the reader's message. Only FieldError is caught; other
    // exceptions pass through without them.
    throw FieldError(file + ": " + where + ": " + e.what());
  }
  return material;
}

void FieldCodec<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a material name");
  const std::string name = j.get<std::string>();
  // The callback holds name and ctx by reference, so it may only run while this call lasts.
  out = ctx.content().SharedAsset<Material>("materials", name,
                                            [&](const json& file) { return Material::FromJson(name, file, ctx); });
}

// ---- Components --------------------------------------------------------------------------------------

void Camera::RenderCubemap(std::shared_ptr<CubeRenderTarget> target, unsigned faceMask) {
  // Masked before the zero test, so a mask with only higher bits asks for nothing. 70 (64 + 4 + 2)
  // becomes 6, faces 1 and 2.
  faceMask &= CubeRenderTarget::kAllFaces;
  if (!target || faceMask == 0) return;
  const Vector3 position = Node().Position();
  // Keeps at most one entry per target. If face mask 1 is waiting and 6 arrives, the entry becomes
  // 7, and the face asked for earlier is also drawn from the new position.
  for (CubemapRender& waiting : pendingCubemaps_)
    if (waiting.target == target) {
      waiting.faceMask |= faceMask;
      waiting.position = position;
      return;
    }
  pendingCubemaps_.push_back({std::move(target), faceMask, position});
}

// Leaves an empty queue behind, so each request is handed over once and later ones start a new
// list.
std::vector<CubemapRender> Camera::TakeCubemapRenders() { return std::exchange(pendingCubemaps_, {}); }

void TextLabel3D::Show(bool shown) { Node().SetActive(shown); }

bool TextLabel3D::IsShown() const { return Node().ActiveFlag(); }

void ParticleEffect::OnEnabled() {
  // Since OnDisabled stops the effect, one without playOnStart stays silent when enabled again
  // until Play is called.
  if (playOnStart) Play();
}

// A friend of MeshRenderer, which lets it bind the private sharedMaterial_. The ranges given here
// are not part of the fields, so C++ code that assigns a public field directly is not held to
// them.
void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("sharedMaterial", &MeshRenderer::sharedMaterial_)
      .Field("visible", &MeshRenderer::visible)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Operation("SetSharedMaterial", &MeshRenderer::SetSharedMaterial);
  registry.Register<Camera>("Camera")
      .Validate([](const Camera& c) -> std::string {
        // Compares two fields, which a range on one field cannot do. Equal distances are refused
        // as well.
        if (c.farClip > c.nearClip) return "";
        return fmt::format("\"farClip\" ({}) must lie beyond \"nearClip\" ({})", c.farClip, c.nearClip);
      })
      .Field("fieldOfView", &Camera::fieldOfView, Above(0).Below(180))
      .Field("nearClip", &Camera::nearClip, Above(0))
      .Field("farClip", &Camera::farClip, Above(0))
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize, Above(0))
      .Field("depthTexture", &Camera::depthTexture)
      .Field("backgroundColor", &Camera::backgroundColor);
  registry.Register<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity, AtLeast(0))
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength, Between(0, 1))
      .Field("skyColor", &Light::skyColor)
      .Field("groundColor", &Light::groundColor);
  registry.Register<TextLabel3D>("TextLabel3D")
      .Field("text", &TextLabel3D::text)
      .Field("color", &TextLabel3D::color)
      .Field("fontSize", &TextLabel3D::fontSize, Above(0))
      .Operation("Show", &TextLabel3D::Show);
  // Rate and burst may be 0, so an effect can be a single burst or a steady stream; lifetime and
  // size must be above 0. Whether it is playing is not a content field, only playOnStart is.
  registry.Register<ParticleEffect>("ParticleEffect")
      .Field("playOnStart", &ParticleEffect::playOnStart)
      .Enum("look", &ParticleEffect::look,
            {{"Confetti", ParticleEffect::Look::Confetti}, {"Puff", ParticleEffect::Look::Puff}})
      .Field("rate", &ParticleEffect::rate, AtLeast(0))
      .Field("burst", &ParticleEffect::burst, AtLeast(0))
      .Field("lifetime", &ParticleEffect::lifetime, Above(0))
      .Field("speed", &ParticleEffect::speed, AtLeast(0))
      .Field("spread", &ParticleEffect::spread, Between(0, 180))
      .Field("size", &ParticleEffect::size, Above(0))
      .Field("gravity", &ParticleEffect::gravity)
      .Field("colors", &ParticleEffect::colors)
      .Operation("Play", &ParticleEffect::Play)
      .Operation("Stop", &ParticleEffect::Stop);
}

}  // namespace Platform
