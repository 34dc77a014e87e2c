/*
 * Ties the names of character components and their settings to C++ types and members, one chained
 * registration per component. Beside the names go conditions that component code leans on, such as
 * a reference Carrier dereferences without a check or a Difficulty that CrowdMaker reads. Values a
 * component finds for itself, such as Carrier::player, are not registered.
 */
#include "characters/components.h"

#include "characters/camera_additional_settings.h"
#include "characters/carrier.h"
#include "characters/cheer_when_served.h"
#include "characters/crowd_maker.h"
#include "characters/customer.h"
#include "characters/customer_exit.h"
#include "characters/follower.h"
#include "characters/glance.h"
#include "characters/kitchen_framing.h"
#include "characters/player.h"
#include "characters/random_look.h"
#include "engine/physics/physics.h"
#include "engine/render/ui.h"
#include "kitchen/oven.h"
#include "pizza/pizza.h"

void RegisterCharactersComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Follower>("Follower")
      .Enum("state", &Follower::state,
            {{"Waiting", Follower::State::Waiting}, {"Following", Follower::State::Following}})
      .Enum("phase", &Follower::phase,
            {{"Normal", Follower::UpdatePhase::Normal},
             {"Late", Follower::UpdatePhase::Late},
             {"Fixed", Follower::UpdatePhase::Fixed}})
      .Required("config", &Follower::config)
      .Field("followTarget", &Follower::followTarget)
      .Field("lookAtTarget", &Follower::lookAtTarget)
      .Field("positionOffset", &Follower::positionOffset)
      .Field("rotationOffset", &Follower::rotationOffset)
      .Operation("Follow", &Follower::Follow)
      .Operation("LookAt", &Follower::LookAt)
      .Operation("Stop", &Follower::Stop)
      .Operation("ApplyTransform", &Follower::ApplyTransform);
  // No fields: the component looks up the camera on its own node, both on creation and after
  // loading.
  registry.Register<CameraAdditionalSettings>("CameraAdditionalSettings");
  registry.Register<Player>("Player")
      .Field("input", &Player::input)
      .Field("animator", &Player::animator)
      .Field("maximumSpeed", &Player::maximumSpeed, Platform::Above(0))
      .Field("acceleration", &Player::acceleration, Platform::Above(0))
      .Field("damping", &Player::damping, Platform::Between(0, 1));
  // handler is required because picking up a pizza dereferences it unchecked. The arms may be
  // absent, since tweening a missing one just gives an empty handle. A pizza set here is carried
  // from the start.
  registry.Register<Carrier>("Carrier")
      .Required("handler", &Carrier::handler)
      .Field("left", &Carrier::left)
      .Field("right", &Carrier::right)
      .Field("pizza", &Carrier::pizza);
  // Channel is needed because each customer subscribes to "Queue.Changed" before its first frame;
  // an unset order is tolerated, as every use tests it.
  registry.Register<Customer>("Customer")
      .Field("carrier", &Customer::carrier)
      .Field("order", &Customer::order)
      .NeedsInScene("Channel");
  // Difficulty supplies the head count through a pointer that is not tested. CustomerExit is where
  // leaving customers are put to rest; without one they would keep walking and updating.
  registry.Register<CrowdMaker>("CrowdMaker")
      .Required("customerTemplate", &CrowdMaker::customerTemplate)
      .NeedsInScene("Difficulty")
      .NeedsInScene("CustomerExit");
  // An empty string means the object passes; other text says what is wrong. The collider must sit
  // on the exit's own node, because Customer looks for CustomerExit on the node of the collider it
  // touched.
  registry.Register<CustomerExit>("CustomerExit").Validate([](const CustomerExit& exit) -> std::string {
    for (const auto& owned : exit.Node().Components())
      if (const auto* collider = dynamic_cast<const Platform::Collider*>(owned.get()); collider && collider->isTrigger)
        return "";
    return "its object needs a trigger collider for customers to walk into";
  });
  registry.Register<RandomLook>("RandomLook")
      .Field("rig", &RandomLook::rig)
      .Field("size", &RandomLook::size, Platform::Above(0))
      .Field("animator", &RandomLook::animator)
      .Field("parts", &RandomLook::parts)
      .Field("oneOf", &RandomLook::oneOf);
  // clip may be left out, which keeps the default "Cheer".
  registry.Register<CheerWhenServed>("CheerWhenServed")
      .Required("customer", &CheerWhenServed::customer)
      .Required("animator", &CheerWhenServed::animator)
      .Field("clip", &CheerWhenServed::clip);
  registry.Register<Glance>("Glance")
      .Required("look", &Glance::look)
      .Field("reach", &Glance::reach, Platform::AtLeast(0))
      .Field("width", &Glance::width, Platform::AtLeast(0))
      .Field("weight", &Glance::weight)
      .Field("speed", &Glance::speed, Platform::AtLeast(0));
  registry.Register<KitchenFraming>("KitchenFraming")
      .Required("oven", &KitchenFraming::oven)
      .Field("hud", &KitchenFraming::hud)
      .Field("hudTop", &KitchenFraming::hudTop, Platform::AtLeast(0))
      .Field("hudBottom", &KitchenFraming::hudBottom, Platform::AtLeast(0))
      .Field("hudTopShare", &KitchenFraming::hudTopShare, Platform::AtLeast(0))
      .Field("sideMargin", &KitchenFraming::sideMargin, Platform::AtLeast(0))
      .Field("queueReach", &KitchenFraming::queueReach, Platform::AtLeast(0))
      .Field("queueHeight", &KitchenFraming::queueHeight, Platform::AtLeast(0));
}
