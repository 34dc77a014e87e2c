#pragma once
#include <memory>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"
#include "engine/render/render.h"

// Dresses a character at random when it is made: a size, a material for each group of parts (shirt, skin,
// trousers, hat), and one node of each set of alternatives (which hat). It draws from the cosmetic random
// stream, so the looks never change how a seed plays.
class RandomLook : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("RandomLook")

  // Renderers that wear the same material, and the materials to choose from.
  struct Part {
    std::vector<Platform::Ref<Platform::MeshRenderer>> renderers;
    std::vector<std::shared_ptr<Platform::Material>> materials;
  };

  // Scaled by the chosen size; the character's collider is not under it.
  Platform::Ref<Platform::SceneNode> rig;
  // The size range, smallest and largest scale of the rig.
  Platform::Vector2 size{1, 1};
  // Told the size, so that its strides grow with the legs.
  Platform::Ref<Platform::Animator> animator;
  std::vector<Part> parts;
  // Sets of nodes of which one, chosen at random, stays active and the others are switched off.
  std::vector<std::vector<Platform::Ref<Platform::SceneNode>>> oneOf;

  // The size chosen.
  float Size() const { return size_; }

 protected:
  void OnCreated() override;

 private:
  float size_ = 1;
};

// Parts in content: {"renderers": ["node path", ...], "materials": ["Material", ...]}, neither list empty.
template <>
struct Platform::FieldCodec<RandomLook::Part> {
  static void Read(RandomLook::Part& out, const nlohmann::json& j, Platform::LoadContext& ctx);
};
