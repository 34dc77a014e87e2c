#pragma once
// Where an engine's scenes come from: the loaded content is the library the game uses; the engine only asks it
// how many scenes the build lists and to build one into it.
#include <string_view>

namespace Platform {

class Engine;

class SceneLibrary {
 public:
  virtual ~SceneLibrary() = default;
  // Number of scenes in the build's scene list.
  virtual int SceneCount() const = 0;
  // Creates the nodes of scene i in the engine and runs their creation hooks.
  virtual void BuildScene(Engine& engine, int index) const = 0;
  // Creates the nodes of any scene file by name, in the build list or not.
  virtual void BuildSceneByName(Engine& engine, std::string_view name) const = 0;
};

}  // namespace Platform
