#pragma once
// A headless engine with every game component registered, the game's layer names and a fresh touch state;
// scenes are built from JSON texts.
#include <map>
#include <string>

#include "app/registration.h"
#include "input/mobile_input.h"
#include "platform/content.h"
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
    engine.content().BuildScene(engine, 0);
  }

  static int Layer(const char* name) { return Platform::Layers::NameToLayer(name); }

  inline static const std::vector<std::string> kLayers{"Default",  "TransparentFX", "IgnoreRaycast", "Player", "Water",
                                                       "UI",       "Pizza",         "Slot",          "Boid",   "Wall",
                                                       "Slidable", "Customer"};
};
