#pragma once
// Content: scenes and templates stored as JSON files (comments allowed) under a content folder, the build's
// scene list and layer names, and the registry through which each component type declares its fields and the
// operations that designers' callback lists may bind.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_range.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_library.h"
#include "engine/core/scene_node.h"

namespace Platform {

class Engine;
class Content;
class LoadContext;

// A content file that cannot be used: the message names the file, the line or JSON path, and the reason.
class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& where, const std::string& reason);
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

// A field value that does not fit its declared type; the loader adds the file and path.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws FieldError when name is neither "" nor the name of one of the content's images.
void CheckImage(const std::string& name, const LoadContext& ctx);

// Physics and render layers: 32 of them, named by the content's build file.
namespace Layers {
// Index of a named layer, -1 if no layer has that name.
int NameToLayer(std::string_view name);
// Name of a layer, "" when unnamed.
std::string LayerToName(int layer);
// Bit mask of the named layers; unknown names throw FieldError.
unsigned Mask(std::initializer_list<std::string_view> names);
// Replaces the layer names (index = position; at most 32).
void SetNames(std::vector<std::string> names);
}  // namespace Layers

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

// An ordered list of operations on scene components, bound by the level designer in content.
class CallbackList {
 public:
  // Appends a bound operation.
  void Add(Ref<Component> target, std::string operation, std::function<void(Component&)> call);
  // Points entry i at its target (the loader wires targets once the scene exists).
  void SetTarget(size_t index, Ref<Component> target);
  // Runs every entry in order; entries whose target was destroyed are skipped.
  void Invoke() const;
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  // The operation name of entry i (for tests and diagnostics).
  const std::string& OperationName(size_t i) const { return entries_.at(i).operation; }

 private:
  struct Entry {
    Ref<Component> target;
    std::string operation;
    std::function<void(Component&)> call;
  };
  std::vector<Entry> entries_;
};

// How a field value of type V is read from JSON. Specialise it for game types stored in content.
template <class V, class Enable = void>
struct FieldCodec;

// What the loader knows about one component type.
struct ComponentType {
  struct Field {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    // Set for a field the component cannot work without: whether the field holds a reference.
    std::function<bool(const Component&)> isSet;
    // Set for template fields: the template the field names, if any (the load check follows it).
    std::function<const Template*(const Component&)> templateOf;
    // A component type the root of the named template must carry; empty when any template will do.
    std::string templateRootType;
  };
  struct Operation {
    std::string name;
    // Binds the operation with its content argument (null when it takes none).
    std::function<std::function<void(Component&)>(const nlohmann::json& argument, LoadContext&)> bind;
  };
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::function<Component*(SceneNode&)> findOn;  // first component of this type on a node
  std::vector<Field> fields;
  std::vector<Operation> operations;
  // Component types whose class-wide instance this type reads: the scene (with the start-up template, for
  // the build's scenes) must hold one.
  std::vector<std::string> needsInScene;
  // Checks of a whole component once its references are wired: each gives the reason it is unusable, or "".
  std::vector<std::function<std::string(const Component&)>> validations;
  const Field* FindField(std::string_view field) const;
  const Operation* FindOperation(std::string_view operation) const;
};

// Declares, once per component type, the fields content may set and the operations it may bind.
template <class T>
class ComponentSchema {
 public:
  explicit ComponentSchema(ComponentType& type) : type_(type) {}

  // A field of any type with a FieldCodec (numbers, strings, vectors, colours, references, templates,
  // callback lists, lists of those, serialised dictionaries).
  template <class V>
  ComponentSchema& Field(std::string name, V T::*member) {
    ComponentType::Field field;
    field.name = std::move(name);
    field.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      FieldCodec<V>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    if constexpr (std::is_same_v<V, TemplateRef>)
      field.templateOf = [member](const Component& c) { return (static_cast<const T&>(c).*member).get(); };
    type_.fields.push_back(std::move(field));
    return *this;
  }
  // A number or vector field that accepts only the values in range; content outside it is an error naming the
  // field and the range.
  template <class V>
  ComponentSchema& Field(std::string name, V T::*member, Range range) {
    Field(std::move(name), member);
    CheckAfterRead([member, range](const T& c, const LoadContext&) {
      if (std::string reason = range.Check(c.*member); !reason.empty()) throw FieldError(reason);
    });
    return *this;
  }
  // A reference or template field the component cannot work without: content that leaves it empty is an error
  // at load, naming the field. V is any type that tests true when set (Ref, TemplateRef, shared_ptr).
  template <class V>
  ComponentSchema& Required(std::string name, V T::*member) {
    Field(std::move(name), member);
    type_.fields.back().isSet = [member](const Component& c) {
      return static_cast<bool>(static_cast<const T&>(c).*member);
    };
    return *this;
  }
  // A required template field whose template's root must carry a component of type rootType.
  ComponentSchema& Required(std::string name, TemplateRef T::*member, std::string rootType) {
    Required(std::move(name), member);
    type_.fields.back().templateRootType = std::move(rootType);
    return *this;
  }
  // A text field naming a picture of the content's images/ folder ("Disc" for images/Disc.png), or "" for none;
  // a name without its file is an error at load.
  ComponentSchema& Image(std::string name, std::string T::*member) {
    Field(std::move(name), member);
    CheckAfterRead([member](const T& c, const LoadContext& ctx) { CheckImage(c.*member, ctx); });
    return *this;
  }
  // This type reads the class-wide instance of typeName (such as the level's "Difficulty").
  ComponentSchema& NeedsInScene(std::string typeName) {
    type_.needsInScene.push_back(std::move(typeName));
    return *this;
  }
  // A check of the loaded component: returns why it cannot work, or "" (an error at load).
  ComponentSchema& Validate(std::function<std::string(const T&)> check) {
    type_.validations.push_back(
        [check = std::move(check)](const Component& c) { return check(static_cast<const T&>(c)); });
    return *this;
  }
  // An enumeration field written in content by the names given.
  template <class E>
  ComponentSchema& Enum(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names) {
    ComponentType::Field field;
    field.name = std::move(name);
    field.read = [member, names = std::move(names)](Component& c, const nlohmann::json& j, LoadContext&) {
      if (!j.is_string()) throw FieldError("expected one of the names of the enumeration");
      for (const auto& [n, v] : names)
        if (n == j.get<std::string>()) {
          static_cast<T&>(c).*member = v;
          return;
        }
      throw FieldError("unknown value \"" + j.get<std::string>() + "\"");
    };
    type_.fields.push_back(std::move(field));
    return *this;
  }
  // An operation without an argument.
  ComponentSchema& Operation(std::string name, void (T::*fn)()) {
    type_.operations.push_back(
        {std::move(name), [fn](const nlohmann::json& arg, LoadContext&) -> std::function<void(Component&)> {
           if (!arg.is_null()) throw FieldError("this operation takes no argument");
           return [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
         }});
    return *this;
  }
  // An operation with one argument read like a field of type A.
  template <class A>
  ComponentSchema& Operation(std::string name, void (T::*fn)(A)) {
    using Value = std::remove_cvref_t<A>;
    type_.operations.push_back(
        {std::move(name), [fn](const nlohmann::json& arg, LoadContext& ctx) -> std::function<void(Component&)> {
           // Shared, because references in the argument are wired after the whole tree exists.
           auto value = std::make_shared<Value>();
           FieldCodec<Value>::Read(*value, arg, ctx);
           return [fn, value](Component& c) { (static_cast<T&>(c).*fn)(*value); };
         }});
    return *this;
  }

 private:
  // Runs check (which throws FieldError) on the component each time content sets the field declared last.
  template <class Check>
  void CheckAfterRead(Check check) {
    auto& read = type_.fields.back().read;
    read = [plain = std::move(read), check](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      plain(c, j, ctx);
      check(static_cast<const T&>(c), ctx);
    };
  }
  ComponentType& type_;
};

// Every component type content can name.
class ComponentRegistry {
 public:
  // The registry the loader uses.
  static ComponentRegistry& Global();
  // Registers T under its content name (T must be default-constructible); returns the schema to declare
  // fields and operations on. Registering a name twice replaces the earlier entry.
  template <class T>
  ComponentSchema<T> Register(std::string name) {
    ComponentType& type = types_[name];
    type = ComponentType{};
    type.name = std::move(name);
    type.make = [] { return std::make_unique<T>(); };
    type.findOn = [](SceneNode& n) -> Component* { return n.Get<T>(); };
    return ComponentSchema<T>(type);
  }
  // The type with that content name, or nullptr.
  const ComponentType* Find(std::string_view name) const;

  // A check of the whole content that a subsystem adds (physics checks its layer settings); it throws
  // ContentError. Every load runs them all, after the scene list is read and before any template is checked.
  // Adding a check under a name it already has replaces it.
  using ContentCheck = std::function<void(const Content&)>;
  void AddContentCheck(std::string name, ContentCheck check) { contentChecks_[std::move(name)] = std::move(check); }
  const std::map<std::string, ContentCheck, std::less<>>& ContentChecks() const { return contentChecks_; }
  // A file a content folder must hold (its path in the folder), and why, for a subsystem that reads it.
  void RequireFile(std::string path, std::string why) { requiredFiles_[std::move(path)] = std::move(why); }
  const std::map<std::string, std::string, std::less<>>& RequiredFiles() const { return requiredFiles_; }

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
  std::map<std::string, ContentCheck, std::less<>> contentChecks_;
  std::map<std::string, std::string, std::less<>> requiredFiles_;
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

// ---- Codecs for the value types content uses ---------------------------------------------------

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
  static void Read(V& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) throw FieldError("expected a number");
    if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) throw FieldError("expected a whole number");
      const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::numeric_limits<V>::max()
                                               : j.get<std::int64_t>() >= std::numeric_limits<V>::min() &&
                                                     j.get<std::int64_t>() <= std::numeric_limits<V>::max();
      if (!fits)
        throw FieldError("expected a whole number " + std::to_string(std::numeric_limits<V>::min()) + ".." +
                         std::to_string(std::numeric_limits<V>::max()));
    }
    if constexpr (std::is_same_v<V, float>) {
      // Beyond a float's range the value would become an infinity.
      if (!(std::abs(j.get<double>()) <= std::numeric_limits<float>::max()))
        throw FieldError("expected a number -3.4e38..3.4e38");
    }
    out = j.get<V>();
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(bool& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
  static void Read(std::string& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vector2> {
  static void Read(Vector2& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vector3> {
  static void Read(Vector3& out, const nlohmann::json& j, LoadContext&);
};
// Colours: [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void Read(Color& out, const nlohmann::json& j, LoadContext&);
};
// Rotations: Euler degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static void Read(Quaternion& out, const nlohmann::json& j, LoadContext&);
};
// A template by name.
template <>
struct FieldCodec<TemplateRef> {
  static void Read(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx);
};
// A node by path.
template <>
struct FieldCodec<Ref<SceneNode>> {
  static void Read(Ref<SceneNode>& out, const nlohmann::json& j, LoadContext& ctx);
};
// A component by the path of its node: the first component of type T there.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) throw FieldError("expected the path of a node");
    const std::string path = j.get<std::string>();
    ctx.ResolveNode(path, [&out, path](SceneNode& node) {
      T* found = node.Get<T>();
      if (!found) throw FieldError("node \"" + path + "\" has no component of the referenced type");
      out = found;
    });
  }
};
// A layer by name.
struct LayerMask {
  unsigned bits = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
};
template <>
struct FieldCodec<LayerMask> {
  static void Read(LayerMask& out, const nlohmann::json& j, LoadContext&);
};
// Callback lists: [{"target": "node path", "component": "Type", "call": "Operation", "arg": value}, ...].
template <>
struct FieldCodec<CallbackList> {
  static void Read(CallbackList& out, const nlohmann::json& j, LoadContext& ctx);
};
// Lists of any readable value.
template <class V>
struct FieldCodec<std::vector<V>> {
  static void Read(std::vector<V>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list");
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<V>::Read(out[i], j[i], ctx);
  }
};

// Types that keep their saved state in an entry list with Key and Value, and rebuild derived state in
// OnAfterLoad (the serialisable dictionary).
template <class D>
concept EntryListContainer = requires(D d) {
  d.SerializedEntries();
  d.OnBeforeSave();
  d.OnAfterLoad();
  typename D::SerializableKeyValuePair;
};
// Written as [[key, value], ...]; the after-load hook runs once the list is filled.
template <EntryListContainer D>
struct FieldCodec<D> {
  static void Read(D& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list of [key, value] pairs");
    auto& entries = out.SerializedEntries();
    entries.clear();
    for (const auto& pair : j) {
      if (!pair.is_array() || pair.size() != 2) throw FieldError("expected a [key, value] pair");
      typename D::SerializableKeyValuePair entry{};
      FieldCodec<std::remove_cvref_t<decltype(entry.Key)>>::Read(entry.Key, pair[0], ctx);
      FieldCodec<std::remove_cvref_t<decltype(entry.Value)>>::Read(entry.Value, pair[1], ctx);
      entries.push_back(std::move(entry));
    }
    out.OnAfterLoad();
  }
};

}  // namespace Platform
