#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/node_host.h"
#include "engine/core/ref.h"

namespace Platform {

class Component;
class Engine;

// An object of a scene: a name, a layer, an active flag, a transform in a parent-child hierarchy and components.
// Nodes are made and destroyed through the Engine; destroying is deferred to the end of the frame.
class SceneNode : public Object {
 public:
  ~SceneNode() override;

  // The engine that owns this node.
  Engine& engine() const { return *engine_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Physics and rendering layer, 0..31.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  // The node's own active flag.
  bool ActiveFlag() const { return activeSelf_; }
  // True when this node and all its ancestors are active.
  bool ActiveInTree() const { return activeInTree_; }
  // Sets the active flag; components under it are enabled or disabled accordingly (routines stop on deactivation).
  void SetActive(bool active);

  // A resting node stays in its scene, active and drawn where it stands, but costs nothing until it wakes: the
  // components on it and below stop running (no first-frame, frame, physics-step or trigger calls, and their
  // routines wait) and their disable hooks run, so its bodies and colliders leave the physics world. Waking runs
  // the enable hooks again; a body goes on with the velocity it had.
  bool Resting() const { return resting_; }
  void SetResting(bool resting);
  // True when this node or an ancestor rests.
  bool RestingInTree() const { return restingInTree_; }
  // True when components on this node may run: active in the tree and not resting.
  bool RunsInTree() const { return activeInTree_ && !restingInTree_; }

  // Parent, or nullptr for a root node.
  SceneNode* Parent() const { return parent_; }
  // Children in order.
  const std::vector<SceneNode*>& Children() const { return children_; }
  // The child with this name, or a descendant for a path "a/b/c"; nullptr when absent.
  SceneNode* Find(std::string_view path) const;
  // Moves the node under a new parent (nullptr for root), keeping its world pose or its local values.
  void SetParent(SceneNode* parent, bool keepWorldPose = true);
  // Index among the parent's (or the roots') children.
  int SiblingIndex() const;

  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position) { Assign(localPosition_, position); }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation) { Assign(localRotation_, glm::normalize(rotation)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { Assign(localScale_, scale); }
  // Local rotation as Euler degrees (z, then x, then y), each in 0..360.
  Vector3 LocalEulerAngles() const;
  void SetLocalEulerAngles(Vector3 degrees);

  // World-space position.
  Vector3 Position() const;
  void SetPosition(Vector3 position);
  // World-space rotation.
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  // World rotation as Euler degrees, each in 0..360.
  Vector3 EulerAngles() const;
  void SetEulerAngles(Vector3 degrees);
  // Scale accumulated over the hierarchy (ignores skew).
  Vector3 WorldScale() const;
  // Sets world position and rotation at once.
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  // The node's +z, +x and +y axes in world space.
  Vector3 Forward() const;
  Vector3 Right() const;
  Vector3 Up() const;
  // Rotates the node so that +z points at the world point.
  void LookAt(Vector3 worldPoint, Vector3 up = {0, 1, 0});

  // Local point to world point (scale, rotation and position applied).
  Vector3 LocalToWorldPoint(Vector3 localPoint) const;
  // World point to local point.
  Vector3 WorldToLocalPoint(Vector3 worldPoint) const;
  // Local direction to world direction (rotation only).
  Vector3 LocalToWorldDirection(Vector3 localDirection) const;
  // World direction to local direction (rotation only).
  Vector3 WorldToLocalDirection(Vector3 worldDirection) const;
  // The full local-to-world matrix.
  glm::mat4 LocalToWorld() const;

  // Change tracking: a clock shared by all nodes ticks whenever any node's local transform takes a new value
  // or its parent changes, and the node keeps the tick of its own last change. A node whose version (and its
  // ancestors') is not above a tick read earlier has not moved since.
  static std::uint64_t TransformClock() { return transformClock_; }
  std::uint64_t TransformVersion() const { return transformVersion_; }
  // Ticks whenever a node is made under a parent or changes its parent.
  static std::uint64_t HierarchyClock() { return hierarchyClock_; }

  // Components in the order they were added.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The first component of type T on this node, or nullptr.
  template <class T>
  T* Get() const;
  // The first component of type T on this node or a descendant (depth first), or nullptr.
  template <class T>
  T* ComponentBelow(bool includeInactive = false) const;
  // Every component of type T on this node and its descendants, depth first.
  template <class T>
  std::vector<T*> ComponentsBelow(bool includeInactive = false) const;
  // Adds a component made in code; its creation hooks run at once when the node is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // Adds an already made component (the content loader's path).
  Component* AddComponent(std::unique_ptr<Component> component, bool runCreationHooks = true);

  // True once Destroy was asked for; the node goes at the end of the frame.
  bool IsDestroying() const { return destroying_; }
  // True when Destroy was asked for this node or an ancestor.
  bool IsDestroyingInTree() const { return destroyingInTree_; }
  // Marks the node to stay when scenes are replaced (roots only; a child follows its root).
  void SurviveSceneLoads();
  bool SurvivesSceneLoads() const;

  // A hidden node (made by code for its own use, such as a camera that renders cube maps) is left out of
  // lookups by name and path.
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  // An unsaved node belongs to no scene: scene loads leave it alone, and the code that made it destroys it.
  // Roots only; a child follows its root.
  bool Saved() const { return saved_; }
  void SetSaved(bool saved) { saved_ = saved; }

 private:
  friend class Engine;
  SceneNode(Engine& engine, NodeHost& host, std::string name)
      : engine_(&engine), host_(&host), name_(std::move(name)) {}
  void CollectComponents(std::vector<Component*>& out, bool includeInactive) const;
  template <class V>
  void Assign(V& member, const V& value) {
    if (member == value) return;
    member = value;
    Moved();
  }
  void Moved() { transformVersion_ = ++transformClock_; }
  // Runs the hooks of the components below whose state changed with this node's: created on first activation,
  // enabled or disabled as they start or stop running, routines stopped on deactivation.
  void ApplyTreeChange(bool wasActive, bool wasRunning);
  // Recomputes the flags that follow from the ancestors, for this node and everything below it.
  void RefreshTreeFlags();

  Engine* engine_;  // handed out to game code, never called from here
  NodeHost* host_;  // the same engine, as the node uses it
  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool resting_ = false;
  bool activeInTree_ = true;       // activeSelf_ here and on every ancestor
  bool destroyingInTree_ = false;  // destroying_ here or on some ancestor
  bool restingInTree_ = false;     // resting_ here or on some ancestor
  bool survivesSceneLoads_ = false;
  bool hidden_ = false;
  bool saved_ = true;
  SceneNode* parent_ = nullptr;
  std::vector<SceneNode*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  std::uint64_t transformVersion_ = 0;
  static inline std::uint64_t transformClock_ = 0;
  static inline std::uint64_t hierarchyClock_ = 0;
};

}  // namespace Platform

#include "engine/core/component.h"

namespace Platform {

template <class T>
T* SceneNode::Get() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneNode::ComponentBelow(bool includeInactive) const {
  if (!includeInactive && !ActiveInTree()) return nullptr;
  if (auto* t = Get<T>()) return t;
  for (SceneNode* child : children_)
    if (auto* t = child->ComponentBelow<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneNode::ComponentsBelow(bool includeInactive) const {
  std::vector<Component*> all;
  CollectComponents(all, includeInactive);
  std::vector<T*> out;
  for (Component* c : all)
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T, class... Args>
T* SceneNode::AddComponent(Args&&... args) {
  return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace Platform
