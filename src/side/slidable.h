#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "foundation/math.h"

// An object that slides along one world axis, within limits, when a Telekinetic moves it. Its colliders on the
// layer "Slidable" are its direct children; the object itself carries the physics body that is moved.
class Slidable : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Slidable")

  enum class Axis { Horizontal = 0, Vertical = 1 };

  // Horizontal slides along world x, Vertical along world y.
  Axis axis = Axis::Horizontal;
  // The values the slid coordinate may take, in world units.
  Utility::Math::Range range;
  // A marker the telekinetic's guides point at.
  Platform::Ref<Platform::SceneNode> target;
  // Looks for the object, carried as level data.
  std::shared_ptr<Platform::Material> active;
  std::shared_ptr<Platform::Material> passive;
  Platform::Ref<Platform::MeshRenderer> meshRenderer;

  // The object's world position.
  Platform::Vector3 pos() const;
  // Slides by dv along the axis, limited to range; the body is placed there directly.
  void Move(float dv);

 protected:
  void OnCreated() override { body = Node().Get<Platform::RigidBody>(); }

 private:
  float Clamp(float raw) const;
  Platform::Ref<Platform::RigidBody> body;
};
