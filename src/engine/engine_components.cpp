/*
 * Fills the given registry with the engine's component types by passing it to one registration
 * function after another: render, UI, UI button, animation, IK, physics.
 */
#include "engine/engine_components.h"

#include "engine/animation/animation.h"
#include "engine/animation/ik.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"
#include "engine/render/ui_button.h"

namespace Platform {

void RegisterEngineComponents(ComponentRegistry& registry) {
  RegisterRenderComponents(registry);
  RegisterUiComponents(registry);
  RegisterUiButton(registry);
  RegisterAnimationComponents(registry);
  RegisterIkComponents(registry);
  RegisterPhysicsComponents(registry);
}

}  // namespace Platform
