#pragma once
// A walled yard with a flock: members on the floor, each a sphere on a body steered by its controller through
// the cook's locomotion. The yard grows with the flock (half side sqrt(n) * 1.5 + 5), so the members meet
// about as many neighbours at every size; members start at places drawn from their own seed.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "characters/player.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "side/boid_controller.h"

namespace Flock {

inline const std::vector<std::string> kLayers{"Default", "TransparentFX", "IgnoreRaycast", "Player", "Water",   "UI",
                                              "Pizza",   "Slot",          "Boid",          "Wall",   "Slidable"};

inline float HalfSide(int members) { return std::sqrt(static_cast<float>(members)) * 1.5f + 5; }

inline void Box(Platform::Engine& engine, const char* layer, Platform::Vector3 centre, Platform::Vector3 size) {
  Platform::SceneNode& node = engine.CreateNode(layer);
  node.SetLayer(Platform::Layers::NameToLayer(layer));
  node.SetPosition(centre);
  node.AddComponent<Platform::BoxCollider>()->size = size;
}

// Builds the yard and n members steered by Controller (BoidController or one with the same fields); the
// first three are predators and the next two leaders once the flock has 50 members. Returns the controllers.
template <class Controller>
std::vector<Controller*> Build(Platform::Engine& engine, int members, unsigned placementSeed = 11) {
  Platform::Layers::SetNames(kLayers);
  const float half = HalfSide(members);
  Box(engine, "Default", {0, -0.5f, 0}, {2 * half + 2, 1, 2 * half + 2});
  Box(engine, "Wall", {0, 1, half}, {2 * half, 4, 1});
  Box(engine, "Wall", {0, 1, -half}, {2 * half, 4, 1});
  Box(engine, "Wall", {half, 1, 0}, {1, 4, 2 * half});
  Box(engine, "Wall", {-half, 1, 0}, {1, 4, 2 * half});

  std::mt19937 placement(placementSeed);
  std::uniform_real_distribution<float> across(-half + 1, half - 1);
  std::vector<Controller*> flock;
  for (int i = 0; i < members; ++i) {
    Platform::SceneNode& node = engine.CreateNode("Boid " + std::to_string(i));
    node.SetActive(false);
    node.SetLayer(Platform::Layers::NameToLayer("Boid"));
    const float x = across(placement);
    node.SetPosition({x, 0, across(placement)});
    node.AddComponent<Platform::RigidBody>()->freezeRotation = true;
    auto* sphere = node.AddComponent<Platform::SphereCollider>();
    sphere->radius = 0.3f;
    sphere->center = {0, 0.3f, 0};
    auto* controller = node.AddComponent<Controller>();
    if constexpr (requires { controller->type; }) {
      if (members >= 50 && i < 5)
        controller->type = i < 3 ? BoidController::Type::Predator : BoidController::Type::Leader;
    }
    auto* player = node.AddComponent<Player>();
    player->input = controller;
    player->acceleration = 50;
    player->damping = 0.1f;
    node.SetActive(true);
    flock.push_back(controller);
  }
  return flock;
}

}  // namespace Flock
