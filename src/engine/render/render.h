#pragma once
// What the renderer draws, as plain data that components write: meshes by primitive shape, shared materials
// with named properties, mesh renderers, cameras with their cube-map render requests, 3D text labels and
// particle effects. Drawing itself reads these; nothing here draws.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"

namespace Platform {

// A primitive shape with its dimensions, centred on its node unless said otherwise.
struct Mesh {
  enum class Shape { Box, Cylinder, Sphere, Capsule, Wedge, Plane, Quad };

  Shape shape = Shape::Box;
  // Box: edge lengths x, y, z. Plane: x and z (flat, facing +y). Quad: x and y (upright, facing -z).
  Vector3 size{1, 1, 1};
  // Cylinder, sphere, capsule and wedge.
  float radius = 0.5f;
  // Cylinder and capsule: overall height along y (the capsule's caps included). Wedge: its thickness.
  float height = 1;
  // Wedge: opening in degrees about y, centred on +z, with its tip at the node's origin (one pizza slice).
  float angle = 45;

  // A box with these edge lengths.
  static Mesh Box(Vector3 size);
  // An upright cylinder.
  static Mesh Cylinder(float radius, float height);
  // A sphere.
  static Mesh Sphere(float radius);
  // An upright capsule; height includes both caps.
  static Mesh Capsule(float radius, float height);
  // A slice of a disc: opening angle in degrees, radius and thickness.
  static Mesh Wedge(float angleDegrees, float radius, float height);
  // A flat rectangle facing +y, sized x by z.
  static Mesh Plane(Vector2 size);
  // An upright rectangle facing -z, sized x by y.
  static Mesh Quad(Vector2 size);

  // Why the dimensions cannot be drawn ("" when they can): non-positive sizes, a wedge angle outside
  // (0, 360], a capsule shorter than its two caps.
  std::string Problem() const;
};

// Meshes in content: "box" for the default shape, or {"shape": "wedge", "angle": 45, "radius": 0.5,
// "height": 0.1}; each shape takes only its own dimensions ("size" for box, plane and quad).
template <>
struct FieldCodec<Mesh> {
  static void Read(Mesh& out, const nlohmann::json& j, LoadContext& ctx);
};

// A cube-shaped render target that cameras draw into face by face. Faces are numbered +X 0, -X 1, +Y 2,
// -Y 3, +Z 4, -Z 5; a face mask has bit n set for face n.
class CubeRenderTarget {
 public:
  static constexpr unsigned kAllFaces = 63;
  // A target of size x size texels per face with a depth buffer of depthBits.
  CubeRenderTarget(std::string name, int size, int depthBits);
  const std::string& Name() const { return name_; }
  int Size() const { return size_; }
  int DepthBits() const { return depthBits_; }

 private:
  std::string name_;
  int size_;
  int depthBits_;
};

// What a material's texture slot shows: an image asset by name, or a cube render target made at run time.
struct Texture {
  std::string image;
  std::shared_ptr<CubeRenderTarget> cube;
  // True when neither is set.
  bool Empty() const { return image.empty() && !cube; }
};

// A look shared by every renderer that uses it: a base colour and named float, colour and texture properties.
// Content keeps one object per materials/<name>.json, so a change made through one renderer shows on all.
class Material {
 public:
  explicit Material(std::string name) : name_(std::move(name)) {}
  // Reads a material file: {"color": ..., "floats": {name: number}, "colors": {name: colour},
  // "textures": {name: "image"}}; every key is optional. Throws FieldError naming the file and property.
  static std::shared_ptr<Material> FromJson(std::string name, const nlohmann::json& j, LoadContext& ctx);

  // The asset name (the file's name without folder and extension).
  const std::string& Name() const { return name_; }

  // The main colour; white unless set.
  Color BaseColor() const { return baseColor_; }
  void SetBaseColor(Color color) { baseColor_ = color; }

  // A named float property; 0 when the material has none of that name.
  float GetFloat(std::string_view property) const;
  // Sets a named float property, creating it when new.
  void SetFloat(std::string_view property, float value);
  // True when the material has a float property of that name.
  bool HasFloat(std::string_view property) const;

  // A named colour property; transparent black (0, 0, 0, 0) when the material has none of that name.
  Color GetColor(std::string_view property) const;
  // Sets a named colour property, creating it when new.
  void SetColor(std::string_view property, Color value);

  // A named texture property; empty when unset.
  Texture GetTexture(std::string_view property) const;
  // Points a texture property at an image asset by name.
  void SetTexture(std::string_view property, std::string image);
  // Points a texture property at a cube render target.
  void SetTexture(std::string_view property, std::shared_ptr<CubeRenderTarget> cube);

 private:
  std::string name_;
  Color baseColor_{1, 1, 1, 1};
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Texture, std::less<>> textures_;
};

// A material by asset name ("Overlap" for materials/Overlap.json); every reference to one name shares one
// object. null leaves the field empty.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void Read(std::shared_ptr<Material>& out, const nlohmann::json& j, LoadContext& ctx);
};

// Draws a mesh on its node with a shared material.
class MeshRenderer : public Component {
 public:
  PLATFORM_COMPONENT_NAME("MeshRenderer")
  bool OnlyShows() const override { return true; }

  Mesh mesh;
  // Whether the renderer draws; its node must also be active.
  bool visible = true;
  // Whether it casts shadows in the sun (a floor, which nothing lies below, need not).
  bool castShadows = true;

  // The material drawn with; shared, so property changes reach every renderer using it.
  const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial_; }
  // Swaps the material drawn with (nullptr draws nothing).
  void SetSharedMaterial(std::shared_ptr<Material> material) { sharedMaterial_ = std::move(material); }

 private:
  friend void RegisterRenderComponents(ComponentRegistry& registry);
  std::shared_ptr<Material> sharedMaterial_;
};

// One waiting request to render a camera into faces of a cube target, from the camera's pose at the request.
struct CubemapRender {
  std::shared_ptr<CubeRenderTarget> target;
  unsigned faceMask = 0;
  Vector3 position{0, 0, 0};
};

// A viewpoint. It draws every frame while enabled; a disabled camera still serves explicit cube-map requests.
class Camera : public Component {
 public:
  PLATFORM_COMPONENT_NAME("Camera")

  // Vertical field of view in degrees (perspective only).
  float fieldOfView = 60;
  float nearClip = 0.3f;
  float farClip = 1000;
  bool orthographic = false;
  // Half the view's height in world units (orthographic only).
  float orthographicSize = 5;
  // Whether effects may read the camera's depth as a texture. The picture's own depth serves where it can be
  // sampled; nothing is drawn for it apart, and nothing is spent on it while no effect reads it.
  bool depthTexture = false;
  // What the picture shows where nothing is drawn.
  Color backgroundColor{0.55f, 0.75f, 0.95f, 1};

  // Asks for the faces in faceMask (bits above the six faces are ignored) to be rendered into target from
  // the camera's current position. A request for a target that is already waiting adds its faces and moves
  // to the newer position. An empty mask or target asks for nothing.
  void RenderCubemap(std::shared_ptr<CubeRenderTarget> target, unsigned faceMask);
  // Requests not yet taken by the renderer, in the order their targets were first asked for.
  const std::vector<CubemapRender>& PendingCubemapRenders() const { return pendingCubemaps_; }
  // Hands the waiting requests over and forgets them.
  std::vector<CubemapRender> TakeCubemapRenders();

 private:
  std::vector<CubemapRender> pendingCubemaps_;
};

// A text shown in the 3D scene; shown or hidden with its node.
class TextLabel3D : public Component {
 public:
  PLATFORM_COMPONENT_NAME("TextLabel3D")
  bool OnlyShows() const override { return true; }

  std::string text;
  Color color{1, 1, 1, 1};
  // Line height in world units.
  float fontSize = 1;

  // Shows or hides the label by activating or deactivating its node.
  void Show(bool shown);
  // The node's own active flag.
  bool IsShown() const;
};

// The sun: light from far away along its node's +z, with the sky and ground light that fills the shade.
// The first one in the scene lights it; without one the renderer uses a sun of these defaults.
class Light : public Component {
 public:
  PLATFORM_COMPONENT_NAME("Light")

  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 0.75f;
  // Whether things in the sun cast shadows, and how dark they are (0 none, 1 no sunlight at all).
  bool shadows = true;
  float shadowStrength = 0.75f;
  // Ambient light from above and from below; a surface gets a blend by which way it faces.
  Color skyColor{0.62f, 0.68f, 0.78f, 1};
  Color groundColor{0.42f, 0.38f, 0.34f, 1};
};

// A particle effect that emits from Play() until Stop(). Particles are drawn as quads that face the camera
// and live on in the world after they leave the effect's node.
class ParticleEffect : public Component {
 public:
  PLATFORM_COMPONENT_NAME("ParticleEffect")
  bool OnlyShows() const override { return true; }

  enum class Look { Confetti, Puff };

  // Plays each time the effect becomes enabled on an active node.
  bool playOnStart = false;
  // Confetti: small spinning paper rectangles; puff: soft round blobs that grow and fade.
  Look look = Look::Confetti;
  // Particles a second while playing, and how many leave at once when it starts playing.
  float rate = 30;
  int burst = 0;
  // Seconds each particle lives.
  float lifetime = 1.2f;
  // Launch speed in units a second, within a cone of spread degrees around the node's +y.
  float speed = 3;
  float spread = 30;
  // Edge length in world units, and the downward pull in units a second squared.
  float size = 0.12f;
  float gravity = 6;
  // Each particle takes one of these colours; none gives white.
  std::vector<Color> colors;

  // Starts emitting; no change when already playing.
  void Play() { playing_ = true; }
  // Stops emitting.
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }

 protected:
  void OnEnabled() override;
  // A disabled or hidden effect stops.
  void OnDisabled() override { Stop(); }

 private:
  bool playing_ = false;
};

// Registers MeshRenderer, Camera, Light, TextLabel3D and ParticleEffect with the content loader.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace Platform
