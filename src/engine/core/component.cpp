/*
 * Keeps a component's enabled flag and derives its running and destroying state from its node's.
 */
#include "engine/core/component.h"

#include "engine/core/scene_node.h"

namespace Platform {

Engine& Component::engine() const { return node_->engine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is kept even when no hook may run yet.
  if (!created_ || !node_->RunsInTree() || destroying_) return;
  if (enabled)
    OnEnabled();
  else
    OnDisabled();
}

bool Component::IsRunning() const { return enabled_ && node_ && node_->RunsInTree(); }

bool Component::IsDestroying() const { return destroying_ || (node_ && node_->IsDestroyingInTree()); }

}  // namespace Platform
