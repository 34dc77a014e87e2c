#include "side/components.h"

#include "side/animation_callback.h"
#include "side/boid_controller.h"
#include "side/indicator.h"
#include "side/markers.h"
#include "side/reloader.h"
#include "side/remover.h"

void RegisterSideComponents(Platform::ComponentRegistry& registry) {
  // "type" names the component type in content, so the member's kind is written "boidType".
  registry.Register<BoidController>("BoidController")
      .Enum("boidType", &BoidController::type,
            {{"Boid", BoidController::Type::Boid},
             {"Predator", BoidController::Type::Predator},
             {"Leader", BoidController::Type::Leader}})
      .Field("range", &BoidController::range)
      .Field("speed", &BoidController::speed)
      .Field("seperationForce", &BoidController::seperationForce)
      .Field("coherenceForce", &BoidController::coherenceForce)
      .Field("alignmentForce", &BoidController::alignmentForce)
      .Field("wallAvoidance", &BoidController::wallAvoidance)
      .Field("body", &BoidController::body);
  registry.Register<AnimationCallback>("AnimationCallback")
      .Field("onAnimationStart", &AnimationCallback::onAnimationStart)
      .Field("onAnimationPlay", &AnimationCallback::onAnimationPlay)
      .Field("onAnimationEnd", &AnimationCallback::onAnimationEnd)
      .Operation("OnStart", &AnimationCallback::OnStart)
      .Operation("OnPlay", &AnimationCallback::OnPlay)
      .Operation("OnEnd", &AnimationCallback::OnEnd);
  registry.Register<Indicator>("Indicator")
      .Field("on", &Indicator::on)
      .Field("off", &Indicator::off)
      .Operation("status", &Indicator::status);
  registry.Register<Remover>("Remover").Field("removeTarget", &Remover::removeTarget).Field("layer", &Remover::layer);
  registry.Register<Reloader>("Reloader");
  registry.Register<Glissando>("Glissando");
  registry.Register<Initial>("Initial");
}
