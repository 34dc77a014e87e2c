#include <set>

#include "engine/core/content.h"
#include "engine/core/engine.h"

namespace Platform {

using nlohmann::json;

namespace {

std::string NodePath(const SceneNode& node) {
  std::string path = node.Name();
  for (const SceneNode* up = node.Parent(); up; up = up->Parent()) path = up->Name() + "/" + path;
  return "node \"" + path + "\"";
}

// What a built tree holds and asks for, for the checks that span a whole scene.
struct TreeFacts {
  std::set<std::string, std::less<>> types;      // component types anywhere in the tree
  std::set<std::string, std::less<>> rootTypes;  // component types on the root (templates)
  struct Need {
    std::string type;   // the class-wide instance read
    std::string where;  // the node of the reader
    std::string by;     // the reader's type
  };
  std::vector<Need> needs;
  std::vector<const Template*> spawns;  // templates the tree's components name
};

// Calls fn(node, component, type) for every component of a registered type in the trees under roots.
template <class Fn>
void ForEachRegistered(const std::vector<SceneNode*>& roots, Fn fn) {
  std::vector<const SceneNode*> pending(roots.begin(), roots.end());
  while (!pending.empty()) {
    const SceneNode* node = pending.back();
    pending.pop_back();
    for (const SceneNode* child : node->Children()) pending.push_back(child);
    for (const auto& owned : node->Components())
      if (const ComponentType* type = ComponentRegistry::Global().Find(owned->TypeName())) fn(*node, *owned, *type);
  }
}

// Checks every component of the tree on its own (required fields, validations) and gathers its facts.
TreeFacts Inspect(const std::vector<SceneNode*>& roots, const std::string& file) {
  TreeFacts facts;
  ForEachRegistered(roots, [&](const SceneNode& node, const Component& component, const ComponentType& type) {
    facts.types.insert(type.name);
    if (!node.Parent() && roots.size() == 1) facts.rootTypes.insert(type.name);
    const std::string where = NodePath(node);
    for (const auto& field : type.fields) {
      if (field.isSet && !field.isSet(component))
        throw ContentError(file, where, "\"" + type.name + "\" needs \"" + field.name + "\", which is not set");
      if (field.templateOf)
        if (const Template* t = field.templateOf(component)) facts.spawns.push_back(t);
    }
    for (const auto& validate : type.validations)
      if (std::string reason = validate(component); !reason.empty())
        throw ContentError(file, where, "\"" + type.name + "\": " + reason);
    for (const auto& needed : type.needsInScene) facts.needs.push_back({needed, where, type.name});
  });
  return facts;
}

}  // namespace

// Builds every template and the scenes once in a throwaway engine, without running any hook, so that a bad field,
// type or reference, a missing required reference, or a scene without the class-wide instances its components
// read, fails before anything of the scene is made: at start-up for the build's scenes, which the game may go to
// at any time, and for any other scene when it is first asked for.
void Content::Check(const std::vector<const Scene*>& scenes) const {
  Engine scratch{Engine::Detached{}};
  std::map<const Template*, TreeFacts> templateFacts;
  std::map<const Template*, SceneNode*> templateCopies;
  for (const auto& [name, t] : templates_) {
    SceneNode& copy = Instantiate(scratch, *t, nullptr, 0);
    templateCopies[t.get()] = &copy;
    templateFacts[t.get()] = Inspect({&copy}, t->File());
  }

  // A template field naming a template whose root lacks the component the field needs.
  auto checkTemplateRoots = [&](const std::vector<SceneNode*>& roots, const std::string& file) {
    ForEachRegistered(roots, [&](const SceneNode& node, const Component& component, const ComponentType& type) {
      for (const auto& field : type.fields) {
        if (field.templateRootType.empty() || !field.templateOf) continue;
        const Template* t = field.templateOf(component);
        if (t && !templateFacts[t].rootTypes.contains(field.templateRootType))
          throw ContentError(file, NodePath(node),
                             "\"" + type.name + "\" needs in \"" + field.name +
                                 "\" a template whose root carries a \"" + field.templateRootType + "\"; \"" +
                                 t->Name() + "\" has none");
      }
    });
  };

  const Template* main = FindTemplate("Main");
  for (const Scene* scene : scenes) {
    const std::vector<SceneNode*> roots = Build(scratch, *scene);
    TreeFacts facts = Inspect(roots, scene->file);
    checkTemplateRoots(roots, scene->file);
    // Every scene runs with the start-up object beside it, and with what it spawns.
    std::set<std::string, std::less<>> available = facts.types;
    std::vector<const Template*> reach = facts.spawns;
    if (main) reach.push_back(main);
    std::set<const Template*> seen;
    while (!reach.empty()) {
      const Template* t = reach.back();
      reach.pop_back();
      if (!seen.insert(t).second) continue;
      const TreeFacts& spawned = templateFacts[t];
      available.insert(spawned.types.begin(), spawned.types.end());
      facts.needs.insert(facts.needs.end(), spawned.needs.begin(), spawned.needs.end());
      reach.insert(reach.end(), spawned.spawns.begin(), spawned.spawns.end());
    }
    for (const auto& need : facts.needs)
      if (!available.contains(need.type))
        throw ContentError(scene->file, need.where,
                           "\"" + need.by + "\" needs a \"" + need.type + "\" in the scene, and there is none");
  }
  for (const auto& [t, copy] : templateCopies) checkTemplateRoots({copy}, t->File());
  checkedScenes_.insert(scenes.begin(), scenes.end());
}

}  // namespace Platform
