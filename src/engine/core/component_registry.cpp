/*
 * Finds component types, fields and operations by name, and turns callback lists in content into
 * calls that can be run. Reading a list checks each entry, binds its operation through the
 * registered type and adds it with an empty target, which is filled in when the load context
 * resolves the node. Invoke then hands each live target to its bound call.
 */
#include "engine/core/component_registry.h"

namespace Platform {

using nlohmann::json;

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

// The result points into the fields vector, so declaring another field may invalidate it.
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
  // Built on the first call, so code that registers types during static initialisation finds it
  // ready.
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

void FieldCodec<CallbackList>::Read(CallbackList& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of callbacks");
  // Starts afresh, so a second read replaces the list instead of adding to it.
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
    // A missing "arg" is bound as null, which an operation without an argument insists on.
    out.Add(Ref<Component>(), call, op->bind(entry.contains("arg") ? entry["arg"] : json(), ctx));
    // Captures the index, since later additions may move the entries, and the list by reference,
    // so the list must stay at its address until the node is resolved.
    ctx.ResolveNode(entry["target"].get<std::string>(), [&out, index, &type, typeName](SceneNode& node) {
      Component* target = type.findOn(node);
      if (!target) throw FieldError("the callback target has no \"" + typeName + "\"");
      out.SetTarget(index, target);
    });
  }
}

}  // namespace Platform
