// The kitchen as drawn in the middle of play, written out as plain data for the peer engine's kitchen
// (bench/peer-kitchen): every mesh the frame would draw with its shape, dimensions, world matrix, colour and
// whether it casts shadows, the first camera and the sun. The level is played as render_frame_bench plays it
// (seed = level, 900 frames of the autoplayer), so both draw the same kitchen.
//
// Usage: kitchen_scene_dump LEVEL OUT.json
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

using nlohmann::json;

json Matrix(const glm::mat4& m) {
  json out = json::array();
  // glm indexes by column first, so the 16 numbers are in column-major order and the translation
  // sits at indices 12 to 14.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out.push_back(m[c][r]);
  return out;
}

const char* ShapeName(Platform::Mesh::Shape shape) {
  using Shape = Platform::Mesh::Shape;
  switch (shape) {
    case Shape::Box:
      return "box";
    case Shape::Cylinder:
      return "cylinder";
    case Shape::Sphere:
      return "sphere";
    case Shape::Capsule:
      return "capsule";
    case Shape::Wedge:
      return "wedge";
    case Shape::Plane:
      return "plane";
    case Shape::Quad:
      return "quad";
  }
  // Reached only by a value outside the cases above; the switch has no default.
  return "box";
}

// Goes depth first, a node's components before its children, appending to meshes and filling in
// the camera and sun of scene. That order decides which camera and light count as the first.
void Walk(const Platform::SceneNode& node, json& meshes, json& scene) {
  // Returning here drops the whole subtree, so children of an inactive node are left out even when
  // their own flag is set.
  if (node.IsDestroying() || !node.ActiveFlag()) return;
  for (const auto& owned : node.Components()) {
    const Platform::Component* c = owned.get();
    if (!c->Enabled()) continue;
    if (const auto* r = dynamic_cast<const Platform::MeshRenderer*>(c)) {
      if (!r->visible || !r->SharedMaterial()) continue;
      const Platform::Mesh& m = r->mesh;
      const Platform::Color color = r->SharedMaterial()->BaseColor();
      // All dimensions are written whatever the shape, so the reader has to pick the ones that
      // belong to it.
      meshes.push_back({{"shape", ShapeName(m.shape)},
                        {"size", {m.size.x, m.size.y, m.size.z}},
                        {"radius", m.radius},
                        {"height", m.height},
                        {"angle", m.angle},
                        {"world", Matrix(node.LocalToWorld())},
                        {"color", {color.r, color.g, color.b, color.a}},
                        {"shadows", r->castShadows}});
    } else if (const auto* camera = dynamic_cast<const Platform::Camera*>(c); camera && !scene.contains("camera")) {
      scene["camera"] = {
          {"world", Matrix(node.LocalToWorld())},
          {"fov", camera->fieldOfView},
          {"near", camera->nearClip},
          {"far", camera->farClip},
          {"background", {camera->backgroundColor.r, camera->backgroundColor.g, camera->backgroundColor.b}}};
    } else if (const auto* light = dynamic_cast<const Platform::Light*>(c); light && !scene.contains("sun")) {
      // Taken from the first enabled light the walk meets; the contains test above keeps later
      // ones from replacing it.
      scene["sun"] = {{"world", Matrix(node.LocalToWorld())},
                      {"color", {light->color.r, light->color.g, light->color.b}},
                      {"intensity", light->intensity},
                      {"shadowStrength", light->shadowStrength}};
    }
  }
  for (const Platform::SceneNode* child : node.Children()) Walk(*child, meshes, scene);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: kitchen_scene_dump LEVEL OUT.json\n");
    return 2;
  }
  const int level = std::atoi(argv[1]);
  Platform::ScopedLogCapture quiet;
  auto store = Platform::Store::OpenInMemory();
  RegisterGame();
  Platform::UseStore(store.get());
  // The level, the seed and the input state are all set before the engine starts, so that the run
  // begins from the same state each time.
  store->SetInt("Level.027!4#", level);
  Platform::Random::Seed(static_cast<unsigned>(level));
  MobileInput::ResetState();
  Platform::Engine engine;
  Platform::ScriptedInput input;
  input.SetScreenSize({540, 960});
  Autoplayer autoplayer{input};
  engine.SetInputBackend(&input);
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  engine.Start();
  // 900 frames of 1/60 s are 15 seconds of play. Think comes before StepFrame so that the frame
  // sees the touch chosen for it.
  for (int i = 0; i < 900; ++i) {
    autoplayer.Think();
    engine.StepFrame(1.0f / 60.0f);
  }
  json scene = {{"level", level}};
  json meshes = json::array();
  // Walk looks in scene to see whether a camera or sun is already there, so the same object must
  // be passed for every root.
  for (const Platform::SceneNode* root : engine.Roots()) Walk(*root, meshes, scene);
  scene["meshes"] = std::move(meshes);
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the count is printed.
  std::ofstream(argv[2]) << scene.dump() << "\n";
  // The count is read through scene because meshes has been moved from.
  fmt::print("{}: {} meshes\n", argv[2], scene["meshes"].size());
  // The global store pointer is cleared while the store still exists; the store itself is freed
  // when main returns.
  Platform::UseStore(nullptr);
  return 0;
}
