/*
 * Contacts from other layers are ignored, as is a contact while no target is set.
 */
#include "side/remover.h"

#include "platform/engine.h"
#include "platform/physics.h"

void Remover::OnTriggerContact(Platform::Collider& other) {
  if (other.Node().Layer() != layer || !removeTarget) return;
  engine().Destroy(*removeTarget);
}
