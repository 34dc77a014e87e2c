#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct ComponentType;
class Content;
class Engine;
class SceneNode;
class TemplateRef;

// State of one instantiation (a scene or a spawned template): the scope references resolve in, and the
// references waiting for the whole tree to exist.
class LoadContext {
 public:
  LoadContext(Engine& engine, const Content& content, std::string file);
  Engine& engine() const { return engine_; }
  const Content& content() const { return content_; }
  const std::string& File() const { return file_; }
  // Resolves a node path ("Counter/Slot 1"; "." is the scope's root) after the tree exists; fn gets the node.
  void ResolveNode(const std::string& path, std::function<void(SceneNode&)> fn);
  // The template with this name; throws FieldError when content has none.
  TemplateRef FindTemplate(const std::string& name) const;
  // The component type registered under a name; throws FieldError when unknown.
  const ComponentType& FindType(const std::string& name) const;

 private:
  friend class Content;
  friend class Instantiator;
  struct Pending {
    std::string path;
    std::string jsonPath;
    std::function<void(SceneNode&)> fn;
  };
  Engine& engine_;
  const Content& content_;
  std::string file_;
  std::string currentJsonPath_;
  std::vector<SceneNode*> scopeRoots_;  // a scene's roots, or a template copy's root
  bool isTemplate_ = false;
  std::vector<Pending> pending_;
};

// Throws FieldError when name is neither "" nor the name of one of the content's images.
void CheckImage(const std::string& name, const LoadContext& ctx);

}  // namespace Platform
