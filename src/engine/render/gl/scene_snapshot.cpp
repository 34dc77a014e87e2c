/*
 * Flattens the scene tree into the lists one frame is drawn from. Gather empties the lists, then
 * walks each root depth first, multiplying placements on the way down, so a parent is listed
 * before its children. At an inactive node the walk hands over to a second one that looks only for
 * cameras with cube-map renders waiting. The lists hold raw pointers into the scene and are good
 * only while those objects live.
 */
#include "engine/render/gl/scene_snapshot.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_node.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"

namespace Platform {
namespace {

glm::mat4 LocalMatrix(const SceneNode& node) {
  return glm::scale(glm::translate(glm::mat4(1), node.LocalPosition()) * glm::mat4_cast(node.LocalRotation()),
                    node.LocalScale());
}

bool IsUi(const Component& c) {
  return dynamic_cast<const LayoutRect*>(&c) || dynamic_cast<const UiWidget*>(&c) || dynamic_cast<const UiCanvas*>(&c);
}

}  // namespace

void SceneSnapshot::Gather(const Engine& engine) {
  meshes.clear();
  cameras.clear();
  cubemapCameras.clear();
  sun = nullptr;
  labels.clear();
  effects.clear();
  uiRoots.clear();
  for (const SceneNode* root : engine.Roots()) Walk(*root, glm::mat4(1), false);
}

void SceneSnapshot::Walk(const SceneNode& node, const glm::mat4& parentWorld, bool insideUi) {
  if (node.IsDestroying()) return;
  if (!node.ActiveFlag()) {
    FindWaitingCameras(node);
    return;
  }
  const glm::mat4 world = parentWorld * LocalMatrix(node);
  bool ui = insideUi;
  for (const auto& owned : node.Components()) {
    Component* c = owned.get();
    if (auto* camera = dynamic_cast<Camera*>(c)) {
      // Tested before Enabled, so a disabled camera still gets its cube maps, and an enabled one
      // can be in both lists.
      if (!camera->PendingCubemapRenders().empty()) cubemapCameras.push_back(camera);
      if (camera->Enabled()) cameras.push_back(camera);
      continue;
    }
    if (!c->Enabled()) continue;
    if (const auto* renderer = dynamic_cast<const MeshRenderer*>(c)) {
      if (!renderer->visible || !renderer->SharedMaterial()) continue;
      const MeshPlacement placement = PlaceMesh(renderer->mesh);
      // The mesh's own scale is multiplied in on the right, so it acts before the node's placement
      // and is not passed on to the children.
      meshes.push_back(
          {glm::scale(world, placement.scale), placement.key, renderer->SharedMaterial().get(), renderer->castShadows});
    } else if (const auto* label = dynamic_cast<const TextLabel3D*>(c)) {
      labels.push_back({label, world});
    } else if (auto* effect = dynamic_cast<ParticleEffect*>(c)) {
      effects.push_back({effect, world});
    } else if (const auto* light = dynamic_cast<const Light*>(c)) {
      if (!sun) sun = light;
    } else if (!ui && IsUi(*c)) {
      // Setting ui here lists a node once even if it carries several UI components, and keeps its
      // descendants out of the list.
      uiRoots.push_back(&node);
      ui = true;
    }
  }
  for (const SceneNode* child : node.Children()) Walk(*child, world, ui);
}

void SceneSnapshot::FindWaitingCameras(const SceneNode& node) {
  if (node.IsDestroying()) return;
  if (auto* camera = node.Get<Camera>(); camera && !camera->PendingCubemapRenders().empty())
    cubemapCameras.push_back(camera);
  for (const SceneNode* child : node.Children()) FindWaitingCameras(*child);
}

}  // namespace Platform
