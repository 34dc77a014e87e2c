#include "engine/core/content.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/rotation.h"

namespace Platform {

using nlohmann::json;

ContentError::ContentError(const std::string& file, const std::string& where, const std::string& reason)
    : std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + reason), file_(file) {}

// ---- Layers ----------------------------------------------------------------------------------------

namespace Layers {
namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
  const auto& names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerToName(int layer) {
  const auto& names = Names();
  return layer >= 0 && static_cast<size_t>(layer) < names.size() ? names[static_cast<size_t>(layer)] : "";
}

unsigned Mask(std::initializer_list<std::string_view> names) {
  unsigned bits = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    if (layer < 0) throw FieldError("unknown layer \"" + std::string(name) + "\"");
    bits |= 1u << layer;
  }
  return bits;
}

void SetNames(std::vector<std::string> names) {
  if (names.size() > 32) throw FieldError("at most 32 layers");
  Names() = std::move(names);
}
}  // namespace Layers

// ---- Callback lists and the registry ---------------------------------------------------------------

void CallbackList::Add(Ref<Component> target, std::string operation, std::function<void(Component&)> call) {
  entries_.push_back({std::move(target), std::move(operation), std::move(call)});
}

void CallbackList::SetTarget(size_t index, Ref<Component> target) { entries_.at(index).target = std::move(target); }

void CallbackList::Invoke() const {
  // A copy: a callback may reload the scene or change this list's owner.
  const std::vector<Entry> entries = entries_;
  for (const Entry& e : entries)
    if (Component* target = e.target.get()) e.call(*target);
}

const ComponentType::Field* ComponentType::FindField(std::string_view field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const ComponentType::Operation* ComponentType::FindOperation(std::string_view operation) const {
  for (const auto& o : operations)
    if (o.name == operation) return &o;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

// Lets the loader run the after-load hook, which is not public.
class ContentAccess {
 public:
  static void AfterLoad(Component& c) { c.AfterLoad(); }
};

// ---- Instantiation ---------------------------------------------------------------------------------

LoadContext::LoadContext(Engine& engine, const Content& content, std::string file)
    : engine_(engine), content_(content), file_(std::move(file)) {}

void LoadContext::ResolveNode(const std::string& path, std::function<void(SceneNode&)> fn) {
  pending_.push_back({path, currentJsonPath_, std::move(fn)});
}

TemplateRef LoadContext::FindTemplate(const std::string& name) const {
  const Template* t = content_.FindTemplate(name);
  if (!t) throw FieldError("no template named \"" + name + "\"");
  return TemplateRef(t);
}

void CheckImage(const std::string& name, const LoadContext& ctx) {
  if (!name.empty() && !ctx.content().HasImage(name)) throw FieldError("no image file images/" + name + ".png");
}

const ComponentType& LoadContext::FindType(const std::string& name) const {
  const ComponentType* type = ComponentRegistry::Global().Find(name);
  if (!type) throw FieldError("unknown component type \"" + name + "\"");
  return *type;
}

namespace {

std::string Pointer(const std::string& base, const std::string& key) { return base + "/" + key; }
std::string Pointer(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

void RequireObject(const json& j, const std::string& file, const std::string& where, const char* what) {
  if (!j.is_object()) throw ContentError(file, where, std::string("expected ") + what + " (a JSON object)");
}

}  // namespace

// Builds the node tree of one scene or one template copy within a LoadContext.
class Instantiator {
 public:
  // depth: how many template copies enclose this one (a guard against templates that include themselves).
  Instantiator(LoadContext& ctx, int depth) : ctx_(ctx), depth_(depth) {}

  SceneNode& BuildNode(const json& j, SceneNode* parent, const std::string& where) {
    RequireObject(j, ctx_.file_, where, "a node");
    if (j.contains("template")) return BuildTemplateCopy(j, parent, where);
    static const std::set<std::string, std::less<>> keys{"name",     "layer", "active",     "position",
                                                         "rotation", "scale", "components", "children"};
    for (const auto& [key, value] : j.items())
      if (!keys.contains(key)) throw ContentError(ctx_.file_, Pointer(where, key), "unknown node property");
    if (j.contains("name") && !j["name"].is_string())
      throw ContentError(ctx_.file_, Pointer(where, "name"), "expected a string");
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
    for (Component* c : created_) ContentAccess::AfterLoad(*c);
  }

 private:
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

  void ApplyNodeProperties(SceneNode& node, const json& j, const std::string& where) {
    LoadContext& ctx = ctx_;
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
      if (key == "enabled") {
        if (!value.is_boolean()) throw ContentError(ctx_.file_, at, "expected true or false");
        component.SetEnabled(value.get<bool>());
        continue;
      }
      const ComponentType::Field* field = type.FindField(key);
      if (!field) throw ContentError(ctx_.file_, at, "\"" + type.name + "\" has no field \"" + key + "\"");
      ctx_.currentJsonPath_ = at;
      try {
        field->read(component, value, ctx_);
      } catch (const FieldError& e) {
        throw ContentError(ctx_.file_, at, e.what());
      } catch (const json::exception& e) {
        throw ContentError(ctx_.file_, at, e.what());
      }
    }
  }

  // {"template": "Name", name/transform/active overrides, "components": [...], "set": {path: {Type: {...}}}}
  SceneNode& BuildTemplateCopy(const json& j, SceneNode* parent, const std::string& where) {
    static const std::set<std::string, std::less<>> keys{"template", "name",  "layer",      "active", "position",
                                                         "rotation", "scale", "components", "set"};
    for (const auto& [key, value] : j.items())
      if (!keys.contains(key)) throw ContentError(ctx_.file_, Pointer(where, key), "unknown template-copy property");
    if (!j["template"].is_string()) throw ContentError(ctx_.file_, Pointer(where, "template"), "expected a name");
    const Template* t = ctx_.content_.FindTemplate(j["template"].get<std::string>());
    if (!t)
      throw ContentError(ctx_.file_, Pointer(where, "template"),
                         "no template named \"" + j["template"].get<std::string>() + "\"");
    if (++depth_ > 16) throw ContentError(ctx_.file_, where, "templates nest too deeply (a template includes itself?)");
    SceneNode& node = Content::Instantiate(ctx_.engine_, *t, parent, depth_);
    --depth_;
    ApplyNodeProperties(node, j, where);
    if (j.contains("components")) AddComponents(node, j["components"], Pointer(where, "components"));
    if (j.contains("set")) ApplyOverrides(node, j["set"], Pointer(where, "set"));
    return node;
  }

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
  std::vector<Component*> created_;
  int depth_;
  int nodeDepth_ = 0;  // children levels below the tree's root
};

SceneNode& Content::Instantiate(Engine& engine, const Template& t, SceneNode* parent, int depth) {
  LoadContext ctx(engine, *t.owner_, t.File());
  ctx.isTemplate_ = true;
  Instantiator inst(ctx, depth);
  SceneNode& root = inst.BuildNode(t.Root(), parent, "");
  ctx.scopeRoots_.push_back(&root);
  inst.Finish();
  return root;
}

std::vector<SceneNode*> Content::Build(Engine& engine, const Scene& scene) const {
  LoadContext ctx(engine, *this, scene.file);
  Instantiator inst(ctx, 0);
  const json& nodes = scene.root.at("nodes");
  for (size_t i = 0; i < nodes.size(); ++i)
    ctx.scopeRoots_.push_back(&inst.BuildNode(nodes[i], nullptr, Pointer("/nodes", i)));
  inst.Finish();
  return ctx.scopeRoots_;
}

void Content::BuildScene(Engine& engine, int index) const {
  engine.RunCreationHooks(Build(engine, *scenes_.at(static_cast<size_t>(index))));
}

void Content::BuildSceneByName(Engine& engine, std::string_view name) const {
  auto it = sceneFiles_.find(name);
  if (it == sceneFiles_.end()) throw ContentError(std::string(name), "", "no scene of that name");
  if (!checkedScenes_.contains(&it->second)) Check({&it->second});
  engine.RunCreationHooks(Build(engine, it->second));
}

bool Content::HasScene(std::string_view name) const { return sceneFiles_.contains(name); }

int Content::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i]->name == name) return static_cast<int>(i);
  return -1;
}

const json* Content::AssetJson(std::string_view folder, std::string_view name) const {
  auto it = assets_.find(std::string(folder) + "/" + std::string(name));
  return it == assets_.end() ? nullptr : &it->second;
}

std::vector<std::string> Content::AssetNames(std::string_view folder) const {
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  for (auto it = assets_.lower_bound(prefix); it != assets_.end() && it->first.starts_with(prefix); ++it)
    names.push_back(it->first.substr(prefix.size()));
  return names;
}

const Template* Content::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

SceneNode& TemplateRef::Spawn(Vector3 position, Quaternion rotation, SceneNode* parent) const {
  SceneNode& node = Spawn(parent);
  node.SetPositionAndRotation(position, rotation);
  return node;
}

SceneNode& TemplateRef::Spawn(SceneNode* parent) const {
  if (!template_) throw std::logic_error("spawning an empty template reference");
  Engine& engine = parent ? parent->engine() : Engine::Current();
  SceneNode& node = Content::Instantiate(engine, *template_, parent, 0);
  engine.RunCreationHooks({&node});
  return node;
}

namespace Templates {
TemplateRef Load(std::string_view name) {
  const Engine& engine = Engine::Current();
  return TemplateRef(engine.HasContent() ? Content::Of(engine).FindTemplate(name) : nullptr);
}
}  // namespace Templates

// ---- Loading and checking files ------------------------------------------------------------------

namespace {

// Deeper JSON values than this are refused while parsing: freeing or walking them would exhaust the stack.
constexpr size_t kMaxJsonDepth = 256;

// The plain DOM parser, counting how deep it is and refusing a key given twice in one object (the parser would
// keep the last value and silently drop the first).
class DepthLimitedParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  DepthLimitedParser(json& root, const std::string& file)
      : json_sax_dom_parser(root, /*allow_exceptions=*/true), root_(root), file_(file) {}
  bool start_object(std::size_t elements) {
    Enter();
    const bool ok = json_sax_dom_parser::start_object(elements);
    open_.push_back({Started(), {}});
    return ok;
  }
  bool key(string_t& name) {
    if (open_.back().value->contains(name))
      throw ContentError(file_, PathOfOpen() + "/" + name, "this key is given twice in the same object");
    open_.back().key = name;
    return json_sax_dom_parser::key(name);
  }
  bool end_object() {
    open_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool start_array(std::size_t elements) {
    Enter();
    const bool ok = json_sax_dom_parser::start_array(elements);
    open_.push_back({Started(), {}});
    return ok;
  }
  bool end_array() {
    open_.pop_back();
    return json_sax_dom_parser::end_array();
  }

 private:
  // An object or array being read, and the key of the member being read in an object. An element of an array
  // stays where it is while it is read (the array grows only after it).
  struct Open {
    json* value;
    std::string key;
  };
  // The container just started: the root, the last element of an array, or the member of an object.
  json* Started() {
    if (open_.empty()) return &root_;
    json& parent = *open_.back().value;
    return parent.is_array() ? &parent.back() : &*parent.find(open_.back().key);
  }
  // The JSON path of the innermost object or array being read.
  std::string PathOfOpen() const {
    std::string path;
    for (size_t i = 0; i + 1 < open_.size(); ++i)
      path += "/" + (open_[i].value->is_array() ? std::to_string(open_[i].value->size() - 1) : open_[i].key);
    return path;
  }
  // Before a container starts, open_ holds the values that enclose it.
  void Enter() const {
    if (open_.size() > kMaxJsonDepth)
      throw ContentError(file_, "", fmt::format("values nest deeper than {} levels", kMaxJsonDepth));
  }
  json& root_;
  const std::string& file_;
  std::vector<Open> open_;
};

json Parse(const std::string& text, const std::string& file) {
  try {
    json root;
    DepthLimitedParser parser(root, file);
    json::sax_parse(text, &parser, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
    return root;
  } catch (const json::out_of_range& e) {
    // A number beyond the range of a double.
    std::string reason = e.what();
    if (auto pos = reason.find("number overflow"); pos != std::string::npos) reason = reason.substr(pos);
    throw ContentError(file, "", reason);
  } catch (const json::parse_error& e) {
    // Turn the byte offset into a line and column.
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    if (auto pos = reason.find("syntax error"); pos != std::string::npos) reason = reason.substr(pos);
    throw ContentError(file, "line " + std::to_string(line) + ", column " + std::to_string(column), reason);
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  if (fd >= 0 && fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
    // One read for the whole file as it stands (the spare byte sees the end); a file that grows meanwhile is read
    // to its end.
    text.resize(static_cast<size_t>(facts.st_size) + 1);
    size_t length = 0;
    for (ssize_t n; (n = read(fd, text.data() + length, text.size() - length)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        throw ContentError(path.string(), "", "cannot be read");
      }
      length += static_cast<size_t>(n);
      if (length == text.size()) text.resize(text.size() * 2 + 4096);
    }
    text.resize(length);
    close(fd);
    return text;
  }
  if (fd >= 0) close(fd);
  throw ContentError(path.string(), "", "cannot be read");
}

}  // namespace

std::shared_ptr<const Content> Content::FromTexts(const std::string& build,
                                                  const std::map<std::string, std::string>& files) {
  auto content = std::shared_ptr<Content>(new Content());
  const std::string buildFile = "build.json";
  const json buildJson = Parse(build, buildFile);
  RequireObject(buildJson, buildFile, "", "the build description");
  for (const auto& [key, value] : buildJson.items())
    if (key != "scenes" && key != "layers") throw ContentError(buildFile, "/" + key, "unknown build property");

  if (buildJson.contains("layers")) {
    const json& layers = buildJson["layers"];
    if (!layers.is_array() || layers.size() > 32)
      throw ContentError(buildFile, "/layers", "expected a list of at most 32 layer names");
    for (const auto& l : layers) {
      if (!l.is_string()) throw ContentError(buildFile, "/layers", "layer names are strings");
      content->layers_.push_back(l.get<std::string>());
    }
  } else {
    content->layers_ = {"Default"};
  }
  Layers::SetNames(content->layers_);

  for (const auto& [path, text] : files) {
    const std::filesystem::path p(path);
    const std::string folder = p.parent_path().filename().string();
    const std::string name = p.stem().string();
    if (folder == "images" && p.extension() == ".png") {
      content->images_.insert(name);
      continue;
    }
    json root = Parse(text, path);
    if (folder == "scenes") {
      RequireObject(root, path, "", "a scene");
      for (const auto& [key, value] : root.items())
        if (key != "nodes") throw ContentError(path, "/" + key, "unknown scene property");
      if (!root.contains("nodes") || !root["nodes"].is_array())
        throw ContentError(path, "/nodes", "a scene needs a list of nodes");
      content->sceneFiles_[name] = Scene{name, path, std::move(root)};
    } else if (folder == "templates") {
      auto t = std::make_unique<Template>(name, path, std::move(root));
      t->owner_ = content.get();
      content->templates_[name] = std::move(t);
    } else if (!folder.empty() && p.parent_path().parent_path().empty()) {
      content->assets_[folder + "/" + name] = std::move(root);
    } else {
      throw ContentError(path, "", "content files live one folder deep: scenes/, templates/ or an asset folder");
    }
  }

  if (!buildJson.contains("scenes") || !buildJson["scenes"].is_array() || buildJson["scenes"].empty())
    throw ContentError(buildFile, "/scenes", "the build needs a non-empty scene list");
  const json& scenes = buildJson["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string at = "/scenes/" + std::to_string(i);
    if (!scenes[i].is_string()) throw ContentError(buildFile, at, "expected a scene name");
    auto it = content->sceneFiles_.find(scenes[i].get<std::string>());
    if (it == content->sceneFiles_.end())
      throw ContentError(buildFile, at, "no scene file scenes/" + scenes[i].get<std::string>() + ".json");
    content->scenes_.push_back(&it->second);
  }
  for (const auto& [name, check] : ComponentRegistry::Global().ContentChecks()) check(*content);
  content->Check(content->scenes_);
  return content;
}

std::shared_ptr<const Content> Content::LoadFolder(const std::filesystem::path& folder) {
  const auto buildPath = folder / "build.json";
  std::error_code error;
  if (!std::filesystem::exists(buildPath, error)) throw ContentError(buildPath.string(), "", "missing");
  if (!std::filesystem::is_regular_file(buildPath, error)) throw ContentError(buildPath.string(), "", "is not a file");
  for (const auto& [file, why] : ComponentRegistry::Global().RequiredFiles()) {
    const auto path = folder / file;
    if (!std::filesystem::is_regular_file(path, error)) throw ContentError(path.string(), "", "missing: " + why);
  }
  std::map<std::string, std::string> files;
  try {
    for (const auto& dir : std::filesystem::directory_iterator(folder)) {
      if (!dir.is_directory()) continue;
      const bool images = dir.path().filename() == "images";
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const auto key = (dir.path().filename() / entry.path().filename()).string();
        if (entry.path().extension() == ".json" && entry.is_regular_file())
          files[key] = ReadFile(entry.path());
        else if (images && entry.path().extension() == ".png" && entry.is_regular_file())
          files[key] = "";  // the renderer reads pictures; the loader only needs to know they exist
      }
    }
  } catch (const std::filesystem::filesystem_error& e) {
    throw ContentError(e.path1().string(), "", "cannot be read (" + e.code().message() + ")");
  }
  try {
    auto content = std::const_pointer_cast<Content>(FromTexts(ReadFile(buildPath), files));
    content->folder_ = folder;
    return content;
  } catch (const ContentError& e) {
    // Name files by their full path so the message points at the file on disk.
    const std::string file = e.File() == "build.json" ? buildPath.string() : (folder / e.File()).string();
    std::string message = e.what();
    throw ContentError(file, "", message.substr(e.File().size() + 2));
  }
}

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

// ---- Codecs --------------------------------------------------------------------------------------

namespace {
std::vector<float> Floats(const json& j, size_t minCount, size_t maxCount, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) throw FieldError(std::string("expected ") + what);
  std::vector<float> out;
  for (const auto& v : j) {
    if (!v.is_number()) throw FieldError(std::string("expected ") + what);
    if (!(std::abs(v.get<double>()) <= std::numeric_limits<float>::max()))
      throw FieldError(std::string("expected ") + what + " of numbers -3.4e38..3.4e38");
    out.push_back(v.get<float>());
  }
  return out;
}
}  // namespace

void FieldCodec<bool>::Read(bool& out, const json& j, LoadContext&) {
  if (!j.is_boolean()) throw FieldError("expected true or false");
  out = j.get<bool>();
}

void FieldCodec<std::string>::Read(std::string& out, const json& j, LoadContext&) {
  if (!j.is_string()) throw FieldError("expected a string");
  out = j.get<std::string>();
}

void FieldCodec<Vector2>::Read(Vector2& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 2, 2, "[x, y]");
  out = {f[0], f[1]};
}

void FieldCodec<Vector3>::Read(Vector3& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 3, 3, "[x, y, z]");
  out = {f[0], f[1], f[2]};
}

void FieldCodec<Color>::Read(Color& out, const json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const bool valid = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                       s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!valid) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    auto channel = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255; };
    out = {channel(0), channel(1), channel(2), s.size() == 9 ? channel(3) : 1.0f};
    return;
  }
  const auto f = Floats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  out = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}

void FieldCodec<Quaternion>::Read(Quaternion& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 3, 3, "Euler angles [x, y, z] in degrees");
  out = FromEulerDegrees({f[0], f[1], f[2]});
}

void FieldCodec<TemplateRef>::Read(TemplateRef& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = TemplateRef();
    return;
  }
  if (!j.is_string()) throw FieldError("expected a template name");
  out = ctx.FindTemplate(j.get<std::string>());
}

void FieldCodec<Ref<SceneNode>>::Read(Ref<SceneNode>& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected the path of a node");
  ctx.ResolveNode(j.get<std::string>(), [&out](SceneNode& node) { out = &node; });
}

void FieldCodec<LayerMask>::Read(LayerMask& out, const json& j, LoadContext&) {
  const json list = j.is_string() ? json::array({j}) : j;
  if (!list.is_array()) throw FieldError("expected a layer name or a list of layer names");
  out.bits = 0;
  for (const auto& name : list) {
    if (!name.is_string()) throw FieldError("expected a layer name");
    out.bits |= Layers::Mask({name.get<std::string>()});
  }
}

void FieldCodec<CallbackList>::Read(CallbackList& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of callbacks");
  out = CallbackList();
  for (size_t i = 0; i < j.size(); ++i) {
    const json& entry = j[i];
    const std::string which = "callback " + std::to_string(i) + ": ";
    if (!entry.is_object() || !entry.contains("target") || !entry.contains("component") || !entry.contains("call"))
      throw FieldError(which + "a callback needs \"target\", \"component\" and \"call\"");
    for (const char* key : {"target", "component", "call"})
      if (!entry[key].is_string()) throw FieldError(which + "\"" + key + "\" must be a string");
    for (const auto& [key, value] : entry.items())
      if (key != "target" && key != "component" && key != "call" && key != "arg")
        throw FieldError("unknown callback property \"" + key + "\"");
    const std::string typeName = entry["component"].get<std::string>();
    const std::string call = entry["call"].get<std::string>();
    const ComponentType& type = ctx.FindType(typeName);
    const ComponentType::Operation* op = type.FindOperation(call);
    if (!op) throw FieldError("\"" + typeName + "\" has no operation \"" + call + "\"");
    // The target is wired once the whole tree exists; entries keep their order.
    const size_t index = out.Size();
    out.Add(Ref<Component>(), call, op->bind(entry.contains("arg") ? entry["arg"] : json(), ctx));
    ctx.ResolveNode(entry["target"].get<std::string>(), [&out, index, &type, typeName](SceneNode& node) {
      Component* target = type.findOn(node);
      if (!target) throw FieldError("the callback target has no \"" + typeName + "\"");
      out.SetTarget(index, target);
    });
  }
}

const Content& Content::Of(const Engine& engine) {
  const auto* content = dynamic_cast<const Content*>(&engine.Scenes());
  if (!content) throw std::logic_error("the engine's scenes are not loaded content");
  return *content;
}

}  // namespace Platform
