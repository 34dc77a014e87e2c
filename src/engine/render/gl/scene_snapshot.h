#pragma once
// What one frame draws, collected from the engine's scene in one walk over the active nodes: the meshes
// with their world placement, the cameras, the sun, labels, particle effects and the roots of the HUD.
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/gl/mesh_geometry.h"

namespace Platform {

class Engine;
class SceneNode;
class Material;
class Camera;
class Light;
class TextLabel3D;
class ParticleEffect;

struct MeshDraw {
  // Local-to-world of the unit geometry: the node's placement times the mesh's own scale.
  glm::mat4 world;
  GeometryKey geometry;
  const Material* material;
  bool castsShadows;
};

struct LabelDraw {
  const TextLabel3D* label;
  glm::mat4 world;
};

struct EffectDraw {
  ParticleEffect* effect;
  glm::mat4 world;
};

struct SceneSnapshot {
  std::vector<MeshDraw> meshes;
  // Enabled cameras on active nodes, in scene order; they draw the picture.
  std::vector<const Camera*> cameras;
  // Cameras with cube-map renders waiting, enabled or not.
  std::vector<Camera*> cubemapCameras;
  // The first enabled light on an active node, or nullptr.
  const Light* sun = nullptr;
  std::vector<LabelDraw> labels;
  std::vector<EffectDraw> effects;
  // Topmost nodes carrying on-screen widgets or layout rectangles.
  std::vector<const SceneNode*> uiRoots;

  // Refills every list from the engine's current scene (the lists keep their storage between frames).
  void Gather(const Engine& engine);

 private:
  void Walk(const SceneNode& node, const glm::mat4& parentWorld, bool insideUi);
  void FindWaitingCameras(const SceneNode& node);
};

}  // namespace Platform
