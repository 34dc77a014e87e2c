/*
 * Moves the object's physics body along one axis, keeping that coordinate in range.
 */
#include "side/slidable.h"

#include "engine/core/scene_node.h"

Platform::Vector3 Slidable::pos() const { return Node().Position(); }

// The lower limit is tested first.
float Slidable::Clamp(float raw) const { return raw < range.min ? range.min : (raw > range.max ? range.max : raw); }

// With a range of 0..3, a body at 2.5 moved by 1 stops at 3.
void Slidable::Move(float dv) {
  if (!body) return;
  Platform::Vector3 p = body->Position();
  if (axis == Axis::Vertical)
    p.y = Clamp(p.y + dv);
  else
    p.x = Clamp(p.x + dv);
  body->SetPosition(p);
}
