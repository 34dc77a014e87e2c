// Builds scenes and template copies from their JSON: nodes, components and their fields, references.
#include <fmt/format.h>

#include "engine/core/content.h"
#include "engine/core/content_json.h"
#include "engine/core/engine.h"
#include "engine/core/rotation.h"

namespace Platform {

using nlohmann::json;

// Lets the loader run the after-load hook, which is not public.
class ContentAccess {
 public:
  static void AfterLoad(Component& c) { c.AfterLoad(); }
};

LoadContext::LoadContext(Engine& engine, const Content& content, std::string file)
    : engine_(engine), content_(content), file_(std::move(file)) {}

// Stores the JSON path of the field being read along with the reference, so that a path that leads
// nowhere is reported at that field even though the lookup happens later, in Finish. Whatever fn
// captures has to live until then.
void LoadContext::ResolveNode(const std::string& path, std::function<void(SceneNode&)> fn) {
  pending_.push_back({path, currentJsonPath_, std::move(fn)});
}

// The FieldError carries no file or position. When a field's reader calls this, ReadFields catches
// the error and adds both.
TemplateRef LoadContext::FindTemplate(const std::string& name) const {
  const Template* t = content_.FindTemplate(name);
  if (!t) throw FieldError("no template named \"" + name + "\"");
  return TemplateRef(t);
}

// An empty name passes and means no image.
void CheckImage(const std::string& name, const LoadContext& ctx) {
  if (!name.empty() && !ctx.content().HasImage(name)) throw FieldError("no image file images/" + name + ".png");
}

const ComponentType& LoadContext::FindType(const std::string& name) const {
  const ComponentType* type = ComponentRegistry::Global().Find(name);
  if (!type) throw FieldError("unknown component type \"" + name + "\"");
  return *type;
}

namespace {

// Builds the position given in error messages one step at a time: key "children" under "/nodes/0"
// gives "/nodes/0/children", and index 2 under that gives "/nodes/0/children/2".
std::string Pointer(const std::string& base, const std::string& key) { return base + "/" + key; }
std::string Pointer(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

}  // namespace

// Builds the node tree of one scene or one template copy within a LoadContext.
class Instantiator {
 public:
  // depth: how many template copies enclose this one (a guard against templates that include themselves).
  Instantiator(LoadContext& ctx, int depth) : ctx_(ctx), depth_(depth) {}

  // Makes the node first, then its properties and components, then its children, so parents and
  // their components exist before anything below them. References to other nodes are only queued
  // on the way and wait for Finish.
  SceneNode& BuildNode(const json& j, SceneNode* parent, const std::string& where) {
    RequireObject(j, ctx_.file_, where, "a node");
    if (j.contains("template")) return BuildTemplateCopy(j, parent, where);
    // "template" has branched off above, and "set" belongs to template copies alone, so a plain
    // node that has "set" is refused.
    static const std::set<std::string, std::less<>> keys{"name",     "layer", "active",     "position",
                                                         "rotation", "scale", "components", "children"};
    // Without this check a misspelt key would be ignored without a word.
    for (const auto& [key, value] : j.items())
      if (!keys.contains(key)) throw ContentError(ctx_.file_, Pointer(where, key), "unknown node property");
    // Checked here because the get below would otherwise throw the JSON library's own error, which
    // names neither the file nor the position.
    if (j.contains("name") && !j["name"].is_string())
      throw ContentError(ctx_.file_, Pointer(where, "name"), "expected a string");
    // The root is at depth 0, so depths 0 to 63 pass and a 65th level throws. This bounds the
    // recursion through "children"; each template copy has its own Instantiator and counts from 0
    // again.
    if (nodeDepth_ >= kMaxNodeDepth)
      throw ContentError(ctx_.file_, where, fmt::format("nodes nest deeper than {} levels", kMaxNodeDepth));
    SceneNode& node = ctx_.engine_.CreateNode(j.contains("name") ? j["name"].get<std::string>() : "node", parent);
    ApplyNodeProperties(node, j, where);
    if (j.contains("components")) AddComponents(node, j["components"], Pointer(where, "components"));
    if (j.contains("children")) {
      const json& children = j["children"];
      if (!children.is_array()) throw ContentError(ctx_.file_, Pointer(where, "children"), "expected a list");
      ++nodeDepth_;
      for (size_t i = 0; i < children.size(); ++i)
        BuildNode(children[i], &node, Pointer(Pointer(where, "children"), i));
      --nodeDepth_;
    }
    return node;
  }

  // Resolves the references of this context and runs the after-load hooks of its components.
  void Finish() {
    // Every reference is resolved before the first after-load hook runs, so a hook can rely on the
    // references of all components in this context. The scope roots must be filled in by now. A
    // callback must not queue another reference, as that would grow the list being walked.
    for (const auto& pending : ctx_.pending_) {
      SceneNode* node = FindInScope(pending.path);
      if (!node) throw ContentError(ctx_.file_, pending.jsonPath, "no node at path \"" + pending.path + "\"");
      try {
        pending.fn(*node);
      } catch (const FieldError& e) {
        throw ContentError(ctx_.file_, pending.jsonPath, e.what());
      }
    }
    ctx_.pending_.clear();
    // Runs in the order the components were recorded. A component that "set" names under two paths
    // or that was also added by this context is listed more than once, and its hook runs once for
    // each entry.
    for (Component* c : created_) ContentAccess::AfterLoad(*c);
  }

 private:
  // In a template copy the path starts below the root, so the root's own name is left out. In a
  // scene the first segment picks the root: "Counter/Slot 1" finds the root "Counter" and searches
  // it for "Slot 1". The first root with that name decides, even if a later one shares it. "." is
  // the first root in both cases.
  SceneNode* FindInScope(const std::string& path) const {
    if (ctx_.scopeRoots_.empty()) return nullptr;
    if (path == ".") return ctx_.scopeRoots_.front();
    if (ctx_.isTemplate_) return ctx_.scopeRoots_.front()->Find(path);
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (SceneNode* root : ctx_.scopeRoots_)
      if (root->Name() == head) return slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
    return nullptr;
  }

  // Touches only what the JSON mentions. A template copy goes through here after it is built, so
  // the keys it leaves out keep the template's values.
  void ApplyNodeProperties(SceneNode& node, const json& j, const std::string& where) {
    LoadContext& ctx = ctx_;
    // The type of value selects the codec. Returns false and leaves value alone when the key is
    // absent, so callers set a property only on true.
    auto read = [&](const char* key, auto& value) {
      if (!j.contains(key)) return false;
      try {
        FieldCodec<std::remove_reference_t<decltype(value)>>::Read(value, j[key], ctx);
      } catch (const FieldError& e) {
        throw ContentError(ctx.file_, Pointer(where, key), e.what());
      }
      return true;
    };
    std::string name;
    if (read("name", name)) node.SetName(name);
    if (j.contains("layer")) {
      const json& layer = j["layer"];
      // A string is looked up by name and an integer is taken as the index; anything else, such as
      // 2.5, becomes -1 and fails the range check. The index stays 64 bits wide until that check,
      // since 4294967296 cut to an int would pass as layer 0.
      const std::int64_t index = layer.is_string() ? Layers::NameToLayer(layer.get<std::string>())
                                                   : (layer.is_number_integer() ? layer.get<std::int64_t>() : -1);
      if (index < 0 || index > 31) throw ContentError(ctx.file_, Pointer(where, "layer"), "unknown layer");
      node.SetLayer(static_cast<int>(index));
    }
    Vector3 v{};
    if (read("position", v)) node.SetLocalPosition(v);
    Quaternion q{};
    if (read("rotation", q)) node.SetLocalRotation(q);
    float uniform = 1;
    // A single number scales all axes alike: 2 becomes (2, 2, 2). Any other value is read as a
    // vector.
    if (j.contains("scale") && j["scale"].is_number()) {
      read("scale", uniform);
      node.SetLocalScale(Vector3(uniform));
    } else if (read("scale", v)) {
      node.SetLocalScale(v);
    }
    bool active = true;
    if (read("active", active)) node.SetActive(active);
  }

  void AddComponents(SceneNode& node, const json& list, const std::string& where) {
    if (!list.is_array()) throw ContentError(ctx_.file_, where, "expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = Pointer(where, i);
      const json& c = list[i];
      RequireObject(c, ctx_.file_, at, "a component");
      if (!c.contains("type") || !c["type"].is_string())
        throw ContentError(ctx_.file_, at, "a component needs a \"type\" name");
      const ComponentType* type = ComponentRegistry::Global().Find(c["type"].get<std::string>());
      if (!type)
        throw ContentError(ctx_.file_, Pointer(at, "type"),
                           "unknown component type \"" + c["type"].get<std::string>() + "\"");
      // Creation hooks are held back because the rest of the tree and the references are not there
      // yet. BuildScene, BuildSceneByName and Spawn run them once the whole tree is finished.
      Component* component = node.AddComponent(type->make(), /*runCreationHooks=*/false);
      created_.push_back(component);
      ReadFields(*component, *type, c, at, /*typeKey=*/true);
    }
  }

  // typeKey: the fields come with the "type" that named the component (a component list's entry); in a template
  // copy's overrides the component is named by its key and cannot be swapped for another type.
  void ReadFields(Component& component, const ComponentType& type, const json& fields, const std::string& where,
                  bool typeKey) {
    for (const auto& [key, value] : fields.items()) {
      const std::string at = Pointer(where, key);
      if (key == "type") {
        if (typeKey) continue;
        throw ContentError(ctx_.file_, at,
                           "\"type\" cannot be set here: the overrides name their component (\"" + type.name +
                               "\") by its key, and a template copy adds another under \"components\"");
      }
      // Handled for every component type before the field lookup, so a type need not list
      // "enabled" among its fields.
      if (key == "enabled") {
        if (!value.is_boolean()) throw ContentError(ctx_.file_, at, "expected true or false");
        component.SetEnabled(value.get<bool>());
        continue;
      }
      const ComponentType::Field* field = type.FindField(key);
      if (!field) throw ContentError(ctx_.file_, at, "\"" + type.name + "\" has no field \"" + key + "\"");
      // Has to be set before the read, because a reader that calls ResolveNode has this path
      // stored with its reference.
      ctx_.currentJsonPath_ = at;
      try {
        field->read(component, value, ctx_);
      } catch (const FieldError& e) {
        throw ContentError(ctx_.file_, at, e.what());
      } catch (const json::exception& e) {
        // A reader may ask the JSON library for the wrong kind of value; that error gets the file
        // and position too.
        throw ContentError(ctx_.file_, at, e.what());
      }
    }
  }

  // {"template": "Name", name/transform/active overrides, "components": [...], "set": {path: {Type: {...}}}}
  SceneNode& BuildTemplateCopy(const json& j, SceneNode* parent, const std::string& where) {
    // "children" is not accepted here: a copy's nodes come from its template.
    static const std::set<std::string, std::less<>> keys{"template", "name",  "layer",      "active", "position",
                                                         "rotation", "scale", "components", "set"};
    for (const auto& [key, value] : j.items())
      if (!keys.contains(key)) throw ContentError(ctx_.file_, Pointer(where, key), "unknown template-copy property");
    if (!j["template"].is_string()) throw ContentError(ctx_.file_, Pointer(where, "template"), "expected a name");
    const Template* t = ctx_.content_.FindTemplate(j["template"].get<std::string>());
    if (!t)
      throw ContentError(ctx_.file_, Pointer(where, "template"),
                         "no template named \"" + j["template"].get<std::string>() + "\"");
    // Nested copies receive the raised depth, so a template that includes itself throws at the
    // 17th level instead of recursing without end. Lowering it again below lets siblings start
    // from the same depth.
    if (++depth_ > 16) throw ContentError(ctx_.file_, where, "templates nest too deeply (a template includes itself?)");
    // The copy comes back with its inner references resolved and its after-load hooks already run.
    // What follows belongs to the enclosing context, so references in the overrides resolve in the
    // enclosing scene or template.
    SceneNode& node = Content::Instantiate(ctx_.engine_, *t, parent, depth_);
    --depth_;
    ApplyNodeProperties(node, j, where);
    if (j.contains("components")) AddComponents(node, j["components"], Pointer(where, "components"));
    // Comes last, so the overrides also see components added by the line above.
    if (j.contains("set")) ApplyOverrides(node, j["set"], Pointer(where, "set"));
    return node;
  }

  // Paths are relative to the copy, with "." for its root. Only nodes and components that already
  // exist can be changed, and fields that are not listed keep their values.
  void ApplyOverrides(SceneNode& copy, const json& set, const std::string& where) {
    RequireObject(set, ctx_.file_, where, "a map from node path to component fields");
    for (const auto& [path, components] : set.items()) {
      const std::string at = Pointer(where, path);
      SceneNode* target = path == "." ? &copy : copy.Find(path);
      if (!target) throw ContentError(ctx_.file_, at, "the template has no node at \"" + path + "\"");
      RequireObject(components, ctx_.file_, at, "a map from component type to fields");
      for (const auto& [typeName, fields] : components.items()) {
        const std::string typeAt = Pointer(at, typeName);
        const ComponentType* type = ComponentRegistry::Global().Find(typeName);
        if (!type) throw ContentError(ctx_.file_, typeAt, "unknown component type \"" + typeName + "\"");
        Component* component = type->findOn(*target);
        if (!component) throw ContentError(ctx_.file_, typeAt, "the node has no \"" + typeName + "\"");
        RequireObject(fields, ctx_.file_, typeAt, "component fields");
        ReadFields(*component, *type, fields, typeAt, /*typeKey=*/false);
        created_.push_back(component);  // its after-load hook runs again with the new values
      }
    }
  }

  static constexpr int kMaxNodeDepth = 64;
  LoadContext& ctx_;
  // Components whose after-load hook Finish still has to run.
  std::vector<Component*> created_;
  int depth_;
  int nodeDepth_ = 0;  // children levels below the tree's root
};

// Names resolve in the content that owns the template. The root joins the scope only after it is
// built and must do so before Finish, which looks references up from it. Creation hooks are left
// to the outermost caller.
SceneNode& Content::Instantiate(Engine& engine, const Template& t, SceneNode* parent, int depth) {
  LoadContext ctx(engine, *t.owner_, t.File());
  ctx.isTemplate_ = true;
  Instantiator inst(ctx, depth);
  SceneNode& root = inst.BuildNode(t.Root(), parent, "");
  ctx.scopeRoots_.push_back(&root);
  inst.Finish();
  return root;
}

// All roots are built before Finish, so a reference in one root can point into another, even a
// later one. Returns the roots in file order, with their creation hooks still to run.
std::vector<SceneNode*> Content::Build(Engine& engine, const Scene& scene) const {
  LoadContext ctx(engine, *this, scene.file);
  Instantiator inst(ctx, 0);
  const json& nodes = scene.root.at("nodes");
  for (size_t i = 0; i < nodes.size(); ++i)
    ctx.scopeRoots_.push_back(&inst.BuildNode(nodes[i], nullptr, Pointer("/nodes", i)));
  inst.Finish();
  return ctx.scopeRoots_;
}

// An index out of range throws from at(); a negative one turns into a huge size_t and throws as
// well.
void Content::BuildScene(Engine& engine, int index) const {
  engine.RunCreationHooks(Build(engine, *scenes_.at(static_cast<size_t>(index))));
}

void Content::BuildSceneByName(Engine& engine, std::string_view name) const {
  auto it = sceneFiles_.find(name);
  if (it == sceneFiles_.end()) throw ContentError(std::string(name), "", "no scene of that name");
  // A scene not yet listed as checked goes through Check before any of its nodes are made.
  if (!checkedScenes_.contains(&it->second)) Check({&it->second});
  engine.RunCreationHooks(Build(engine, it->second));
}

// The creation hooks run inside the inner Spawn, so they see the template's own placement; this
// one is applied afterwards.
SceneNode& TemplateRef::Spawn(Vector3 position, Quaternion rotation, SceneNode* parent) const {
  SceneNode& node = Spawn(parent);
  node.SetPositionAndRotation(position, rotation);
  return node;
}

SceneNode& TemplateRef::Spawn(SceneNode* parent) const {
  if (!template_) throw std::logic_error("spawning an empty template reference");
  // With a parent, the copy goes to the parent's engine, which need not be the current one.
  Engine& engine = parent ? parent->engine() : Engine::Current();
  SceneNode& node = Content::Instantiate(engine, *template_, parent, 0);
  engine.RunCreationHooks({&node});
  return node;
}

namespace Templates {
// An unknown name or an engine without content gives an empty reference rather than an error;
// Spawn throws when such a reference is used.
TemplateRef Load(std::string_view name) {
  const Engine& engine = Engine::Current();
  return TemplateRef(engine.HasContent() ? Content::Of(engine).FindTemplate(name) : nullptr);
}
}  // namespace Templates

}  // namespace Platform
