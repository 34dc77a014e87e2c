#include "characters/components.h"

#include "characters/camera_additional_settings.h"
#include "characters/follower.h"

void RegisterCharactersComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Follower>("Follower")
      .Enum("state", &Follower::state, {{"Waiting", Follower::State::Waiting}, {"Following", Follower::State::Following}})
      .Enum("phase", &Follower::phase,
            {{"Normal", Follower::UpdatePhase::Normal},
             {"Late", Follower::UpdatePhase::Late},
             {"Fixed", Follower::UpdatePhase::Fixed}})
      .Field("config", &Follower::config)
      .Field("followTarget", &Follower::followTarget)
      .Field("lookAtTarget", &Follower::lookAtTarget)
      .Field("positionOffset", &Follower::positionOffset)
      .Field("rotationOffset", &Follower::rotationOffset)
      .Operation("Follow", &Follower::Follow)
      .Operation("LookAt", &Follower::LookAt)
      .Operation("Stop", &Follower::Stop)
      .Operation("ApplyTransform", &Follower::ApplyTransform);
  registry.Register<CameraAdditionalSettings>("CameraAdditionalSettings");
}
