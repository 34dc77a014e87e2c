#pragma once
// A headless engine with every game component registered, the game's layer names and a fresh touch state;
// scenes are built from JSON texts.
#include <map>
#include <string>

#include "app/registration.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "input/mobile_input.h"
#include "side/boid_controller.h"
#include "support/engine_test.h"

class SideTest : public EngineTest {
 protected:
  SideTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::Layers::SetNames(kLayers);
  }
  ~SideTest() override { MobileInput::ResetState(); }

  // Builds the scene text as scene 0 of a one-scene build in the current engine; other files
  // ("materials/x.json") go along.
  static void Build(const std::string& scene, std::map<std::string, std::string> files = {}) {
    files["scenes/Scene.json"] = scene;
    std::string build = R"({"scenes": ["Scene"], "layers": [)";
    for (size_t i = 0; i < kLayers.size(); ++i) build += (i ? ", \"" : "\"") + kLayers[i] + "\"";
    Platform::Engine& engine = Platform::Engine::Current();
    engine.SetContent(Platform::Content::FromTexts(build + "]}", files));
    Platform::Content::Of(engine).BuildScene(engine, 0);
  }

  static int Layer(const char* name) { return Platform::Layers::NameToLayer(name); }

  // A flock member in the current engine: a body without gravity, a sphere on "Boid" and the controller.
  static BoidController& Member(Platform::Vector3 at, BoidController::Type type = BoidController::Type::Boid,
                                Platform::Vector3 velocity = {0, 0, 0}) {
    Platform::SceneNode& node = Platform::Engine::Current().CreateNode("member");
    node.SetActive(false);
    node.SetLayer(Layer("Boid"));
    node.SetPosition(at);
    auto* body = node.AddComponent<Platform::RigidBody>();
    body->useGravity = false;
    body->SetVelocity(velocity);
    node.AddComponent<Platform::SphereCollider>()->radius = 0.3f;
    auto* boid = node.AddComponent<BoidController>();
    boid->type = type;
    node.SetActive(true);
    return *boid;
  }

  // A static box in the current engine, on a layer.
  static Platform::BoxCollider& Block(Platform::Vector3 centre, Platform::Vector3 size, const char* layer) {
    Platform::SceneNode& node = Platform::Engine::Current().CreateNode(layer);
    node.SetLayer(Layer(layer));
    node.SetPosition(centre);
    auto* box = node.AddComponent<Platform::BoxCollider>();
    box->size = size;
    return *box;
  }

  inline static const std::vector<std::string> kLayers{"Default",  "TransparentFX", "IgnoreRaycast", "Player", "Water",
                                                       "UI",       "Pizza",         "Slot",          "Boid",   "Wall",
                                                       "Slidable", "Customer"};
};
