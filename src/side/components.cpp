/*
 * Binds the side behaviours' members and methods to the names that content uses for them. Each
 * chain describes one component type: its fields with their limits, the operations that can be
 * called by name, and what its object or scene must provide. The strings are the content format,
 * so a member can be renamed freely, but changing a string breaks content that uses it. The
 * validators return an empty string when the object fits and the complaint otherwise.
 */
#include "side/components.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "foundation/range_field.h"
#include "side/animation_callback.h"
#include "side/boid_controller.h"
#include "side/indicator.h"
#include "side/magician.h"
#include "side/markers.h"
#include "side/realtime_environment_mapper.h"
#include "side/reloader.h"
#include "side/remover.h"
#include "side/slidable.h"
#include "side/telekinetic.h"

namespace {

bool HasMeshRenderer(const Platform::Component& c) { return c.Node().Get<Platform::MeshRenderer>() != nullptr; }

}  // namespace

void RegisterSideComponents(Platform::ComponentRegistry& registry) {
  // "type" names the component type in content, so the member's kind is written "boidType".
  registry.Register<BoidController>("BoidController")
      .Enum("boidType", &BoidController::type,
            {{"Boid", BoidController::Type::Boid},
             {"Predator", BoidController::Type::Predator},
             {"Leader", BoidController::Type::Leader}})
      .Field("range", &BoidController::range, Platform::AtLeast(0))
      .Field("speed", &BoidController::speed, Platform::AtLeast(0))
      .Field("seperationForce", &BoidController::seperationForce)
      .Field("coherenceForce", &BoidController::coherenceForce)
      .Field("alignmentForce", &BoidController::alignmentForce)
      .Field("wallAvoidance", &BoidController::wallAvoidance)
      .Field("body", &BoidController::body);
  // The operation names must match the ones the animation clips call.
  registry.Register<AnimationCallback>("AnimationCallback")
      .Field("onAnimationStart", &AnimationCallback::onAnimationStart)
      .Field("onAnimationPlay", &AnimationCallback::onAnimationPlay)
      .Field("onAnimationEnd", &AnimationCallback::onAnimationEnd)
      .Operation("OnStart", &AnimationCallback::OnStart)
      .Operation("OnPlay", &AnimationCallback::OnPlay)
      .Operation("OnEnd", &AnimationCallback::OnEnd)
      .NeedsInScene("Channel");
  // The materials are private members, reachable here through the friend declaration. The renderer
  // is not a field because Indicator::OnCreated looks it up on its own object; the validator
  // checks that there is one to find. The argument of "status" is a Status, written as "On" or
  // "Off".
  registry.Register<Indicator>("Indicator")
      .Required("on", &Indicator::on)
      .Required("off", &Indicator::off)
      .Operation("status", &Indicator::status)
      .Validate([](const Indicator& i) { return HasMeshRenderer(i) ? "" : "its object has no \"MeshRenderer\""; });
  // Layers 0 to 31 are those that fit a 32-bit mask such as MaskOf builds for the boids.
  registry.Register<Remover>("Remover")
      .Required("removeTarget", &Remover::removeTarget)
      .Field("layer", &Remover::layer, Platform::Between(0, 31));
  registry.Register<Reloader>("Reloader").NeedsInScene("MobileInput");
  // Shared by both mappers, since the derived one converts to the base reference. Without a shared
  // material UpdateCubemap would still render the cube, but nothing would show it. The renderer is
  // tested first because the material is read through it.
  const auto mapperNeeds = [](const RealtimeEnvironmentMapper& m) -> std::string {
    const auto* renderer = m.Node().Get<Platform::MeshRenderer>();
    return renderer && renderer->SharedMaterial() ? "" : "its object has no \"MeshRenderer\" with a shared material";
  };
  registry.Register<RealtimeEnvironmentMapper>("RealtimeEnvironmentMapper").Validate(mapperNeeds);
  // It differs from its base only in constructor arguments, so content chooses the refresh mode by
  // type name and neither type has fields.
  registry.Register<FacePerFrameEnvironmentMapper>("FacePerFrameEnvironmentMapper").Validate(mapperNeeds);
  registry.Register<Telekinetic>("Telekinetic")
      .Field("range", &Telekinetic::range, Platform::AtLeast(0))
      .Field("slideSpeed", &Telekinetic::slideSpeed, Platform::AtLeast(0))
      .NeedsInScene("MobileInput");
  registry.Register<Slidable>("Slidable")
      .Enum("axis", &Slidable::axis,
            {{"Horizontal", Slidable::Axis::Horizontal}, {"Vertical", Slidable::Axis::Vertical}})
      .Field("range", &Slidable::range)
      .Field("target", &Slidable::target)
      .Field("active", &Slidable::active)
      .Field("passive", &Slidable::passive)
      .Field("meshRenderer", &Slidable::meshRenderer)
      .Validate([](const Slidable& s) {
        // A missing body is reported by object, through the validator, because it is looked up on
        // the node and is not a field.
        return s.Node().Get<Platform::RigidBody>() ? "" : "its object has no \"RigidBody\" to slide";
      });
  // All five references are required here, yet Magician still tests each one before using it.
  registry.Register<Magician>("Magician")
      .Required("tk", &Magician::tk)
      .Required("biped", &Magician::biped)
      .Required("leftHandTarget", &Magician::leftHandTarget)
      .Required("rightHandTarget", &Magician::rightHandTarget)
      .Required("lookAtTarget", &Magician::lookAtTarget);
  // The two markers carry no data, so the name alone is registered.
  registry.Register<Glissando>("Glissando");
  registry.Register<Initial>("Initial");
}
