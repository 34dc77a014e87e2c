#pragma once
// Content: scenes and templates stored as JSON files (comments allowed) under a content folder, the build's
// scene list and layer names. Including it gives the whole loader's face: the component registry
// (component_registry.h), the field codecs (field_codecs.h), layers and load errors.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/content_error.h"
#include "engine/core/field_codecs.h"
#include "engine/core/field_range.h"
#include "engine/core/layers.h"
#include "engine/core/load_context.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_library.h"
#include "engine/core/scene_node.h"

namespace Platform {

class Engine;
class Content;
class LoadContext;

// A stored node tree that the game spawns copies of.
class Template {
 public:
  Template(std::string name, std::string file, nlohmann::json root)
      : name_(std::move(name)), file_(std::move(file)), root_(std::move(root)) {}
  const std::string& Name() const { return name_; }
  const std::string& File() const { return file_; }
  const nlohmann::json& Root() const { return root_; }

 private:
  friend class Content;
  const Content* owner_ = nullptr;
  std::string name_;
  std::string file_;
  nlohmann::json root_;
};

// A template named in content; empty when not set. Templates live as long as the content that holds them.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(const Template* t) : template_(t) {}
  explicit operator bool() const { return template_ != nullptr; }
  const Template* get() const { return template_; }
  // Spawns a copy at the world position and rotation, under parent when given; its creation hooks run.
  SceneNode& Spawn(Vector3 position, Quaternion rotation, SceneNode* parent = nullptr) const;
  SceneNode& Spawn(SceneNode* parent = nullptr) const;

 private:
  const Template* template_ = nullptr;
};

// A template by name.
template <>
struct FieldCodec<TemplateRef> {
  static void Read(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx);
};

// The loaded content: the build's scene list, every template and the layer names.
class Content : public SceneLibrary {
 public:
  // Reads build.json and every folder/*.json under folder (scenes/, templates/ and asset folders such as
  // materials/), and checks every template and the build's scenes against the component registry; throws
  // ContentError naming the first bad file. A scene outside the build's list is checked the same way the first
  // time it is built, before any of it is made.
  static std::shared_ptr<const Content> LoadFolder(const std::filesystem::path& folder);
  // Builds content from JSON texts (tests): build is the build file, files maps "scenes/x.json",
  // "templates/y.json" or "folder/z.json" to its text; "images/w.png" entries name images (their text is unused).
  static std::shared_ptr<const Content> FromTexts(const std::string& build,
                                                  const std::map<std::string, std::string>& files);
  // The content an engine was given; throws std::logic_error when it has none, or scenes of another kind.
  static const Content& Of(const Engine& engine);

  // Number of scenes in the build's scene list.
  int SceneCount() const override { return static_cast<int>(scenes_.size()); }
  // Name of scene i.
  const std::string& SceneName(int index) const { return scenes_.at(static_cast<size_t>(index))->name; }
  // Index of the scene with this name, or -1.
  int SceneIndex(std::string_view name) const;
  // Creates the nodes of scene i in the engine and runs their creation hooks.
  void BuildScene(Engine& engine, int index) const override;
  // Creates the nodes of any scene file by name, in the build list or not.
  void BuildSceneByName(Engine& engine, std::string_view name) const override;
  // Whether a scene file of that name exists.
  bool HasScene(std::string_view name) const;
  // The template with this name, or nullptr.
  const Template* FindTemplate(std::string_view name) const;
  // Layer names from the build file, by index.
  const std::vector<std::string>& LayerNames() const { return layers_; }
  // The folder the content was read from; empty for content made from texts.
  const std::filesystem::path& Folder() const { return folder_; }
  // The JSON of an asset file "folder/name.json" (any folder but scenes/ and templates/), or nullptr.
  const nlohmann::json* AssetJson(std::string_view folder, std::string_view name) const;
  // Whether the content has the picture images/<name>.png.
  bool HasImage(std::string_view name) const { return images_.contains(name); }
  // The names of every asset file in one folder ("sounds" gives "Coin" for sounds/Coin.json), sorted.
  std::vector<std::string> AssetNames(std::string_view folder) const;
  // The shared asset made from "folder/name.json": made by make on first use, the same object afterwards.
  // Throws FieldError when there is no such file; make may throw FieldError for bad contents.
  template <class A>
  std::shared_ptr<A> SharedAsset(std::string_view folder, std::string_view name,
                                 const std::function<std::shared_ptr<A>(const nlohmann::json&)>& make) const {
    const std::string key = std::string(folder) + "/" + std::string(name);
    if (auto it = assetCache_.find(key); it != assetCache_.end()) return std::static_pointer_cast<A>(it->second);
    const nlohmann::json* j = AssetJson(folder, name);
    if (!j) throw FieldError("no " + std::string(folder) + " asset named \"" + std::string(name) + "\"");
    std::shared_ptr<A> asset = make(*j);
    assetCache_[key] = asset;
    return asset;
  }

 private:
  struct Scene {
    std::string name;
    std::string file;
    nlohmann::json root;
  };
  // Checks every template and these scenes (see Content::Check in content.cpp).
  void Check(const std::vector<const Scene*>& scenes) const;
  // Builds a scene's roots without running hooks.
  std::vector<SceneNode*> Build(Engine& engine, const Scene& scene) const;
  // Builds a copy of a template under parent without running hooks; depth guards against self-inclusion.
  static SceneNode& Instantiate(Engine& engine, const Template& t, SceneNode* parent, int depth);
  friend class Instantiator;
  friend class TemplateRef;
  std::vector<const Scene*> scenes_;                      // the build's list, in order
  std::map<std::string, Scene, std::less<>> sceneFiles_;  // every scene file by name
  mutable std::set<const Scene*> checkedScenes_;          // those checked so far
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::vector<std::string> layers_;
  std::filesystem::path folder_;
  std::map<std::string, nlohmann::json, std::less<>> assets_;  // "folder/name" -> JSON
  std::set<std::string, std::less<>> images_;                  // names of images/*.png
  mutable std::map<std::string, std::shared_ptr<void>, std::less<>> assetCache_;
  friend class LoadContext;
};

// Templates of the current engine's content, by name.
namespace Templates {
// The template with this name, or an empty reference.
TemplateRef Load(std::string_view name);
}  // namespace Templates

}  // namespace Platform
