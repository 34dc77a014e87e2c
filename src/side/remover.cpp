/*
 * Filters trigger contacts by layer, then asks the engine to destroy the target.
 */
#include "side/remover.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

void Remover::OnTriggerContact(Platform::Collider& other) {
  if (other.Node().Layer() != layer || !removeTarget) return;
  engine().Destroy(*removeTarget);
}
