/*
 * Registers the engine layer's component types, module by module, in the registry passed in, so
 * that content can name them in its component lists.
 */
#include "platform/components.h"

#include "platform/animation.h"
#include "platform/ik.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_button.h"

namespace Platform {

void RegisterPlatformComponents(ComponentRegistry& registry) {
  RegisterRenderComponents(registry);
  RegisterUiComponents(registry);
  RegisterUiButton(registry);
  RegisterAnimationComponents(registry);
  RegisterIkComponents(registry);
  RegisterPhysicsComponents(registry);
}

}  // namespace Platform
