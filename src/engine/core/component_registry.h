#pragma once
// The registry through which each component type declares the fields content may set and the operations
// designers' callback lists may bind.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content_error.h"
#include "engine/core/field_codecs.h"
#include "engine/core/field_range.h"
#include "engine/core/load_context.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {

class Content;
class Template;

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

// Callback lists: [{"target": "node path", "component": "Type", "call": "Operation", "arg": value}, ...].
template <>
struct FieldCodec<CallbackList> {
  static void Read(CallbackList& out, const nlohmann::json& j, LoadContext& ctx);
};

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

}  // namespace Platform
