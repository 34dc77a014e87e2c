#pragma once
#include <cstdint>
#include <string>

#include "engine/core/ref.h"

namespace Platform {

class SceneNode;
class Engine;
class Collider;

// A behaviour attached to a scene node. The engine calls its hooks at fixed moments; within each phase,
// components run by ExecutionOrder() and, on ties, by creation order.
class Component : public Object {
 public:
  ~Component() override = default;

  // The node this component lives on.
  SceneNode& Node() const { return *node_; }
  Engine& engine() const;

  // The component's own enabled flag.
  bool Enabled() const { return enabled_; }
  // Enables or disables the component; the enable / disable hooks run when its node is active and awake.
  void SetEnabled(bool enabled);
  // True when enabled and its node is active in the hierarchy and not resting.
  bool IsRunning() const;
  // True once the creation hook has run.
  bool IsCreated() const { return created_; }
  // True once Destroy was asked for this component or its node.
  bool IsDestroying() const;

  // Order of creation among all components of the engine; breaks ties of ExecutionOrder().
  std::uint64_t CreationSerial() const { return serial_; }
  // Ordering within each phase; lower runs first. Types that must run before others override it.
  virtual int ExecutionOrder() const { return 0; }
  // The name under which content refers to this component type.
  virtual const char* TypeName() const { return "Component"; }
  // True for types that only make the picture (a mesh renderer, a label): nothing in the game reads where
  // their nodes are, so work that only poses such nodes may be left out when nobody draws (Engine::Headless).
  virtual bool OnlyShows() const { return false; }

 protected:
  // At creation: during the spawn or scene load that makes it, once its node is active.
  virtual void OnCreated() {}
  // Each time the component starts running: enabled on an active node that does not rest (after OnCreated the
  // first time).
  virtual void OnEnabled() {}
  // Each time it stops running (disabled, deactivated or put to rest), and before it is destroyed.
  virtual void OnDisabled() {}
  // Once, before its first frame (and before its first physics step).
  virtual void BeforeFirstFrame() {}
  // The per-frame hooks (OnFrame, OnPhysicsStep, AfterFrame) are in the private part below.
  // When the component or its node is destroyed.
  virtual void OnDestroyed() {}
  // When a trigger collider on this node is entered, or this node's collider enters a trigger.
  virtual void OnTriggerContact(Collider& /*other*/) {}
  // After the content loader has filled the fields of this component.
  virtual void AfterLoad() {}

 private:
  friend class Engine;
  friend class SceneNode;
  friend class ContentAccess;
  friend class PhysicsAccess;
  // The per-frame hooks. Component's own do nothing but note that the type has none of its own for that pass,
  // so that the engine calls it no more there (they are private so that no override can call them).
  // Every frame.
  virtual void OnFrame() { lacksHooks_ |= kLacksFrame; }
  // Every physics step (fixed duration).
  virtual void OnPhysicsStep() { lacksHooks_ |= kLacksPhysicsStep; }
  // Every frame, after every component's OnFrame and the routines.
  virtual void AfterFrame() { lacksHooks_ |= kLacksAfterFrame; }
  enum : unsigned char { kLacksPhysicsStep = 1, kLacksFrame = 2, kLacksAfterFrame = 4 };
  unsigned char lacksHooks_ = 0;
  SceneNode* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroying_ = false;
  std::uint64_t serial_ = 0;
};

// Declares the content name of a component type: PLATFORM_COMPONENT_NAME("Level").
#define PLATFORM_COMPONENT_NAME(name) \
  const char* TypeName() const override { return name; }

}  // namespace Platform
