/*
 * Binds inverse-kinematics goals to content and keeps their weights in 0..1. Effector JSON is read
 * key by key and its weight goes through the clamping setter, while an ArmIK weight is written
 * straight to the member and clamped afterwards by AfterLoad.
 */
#include "platform/ik.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// Every comparison with NaN is false, so std::clamp could not bring one into range; it becomes 0
// here first. 1.5 gives 1 and -0.2 gives 0.
float ClampWeight(float weight) { return std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f); }
}  // namespace

void IkEffector::SetPositionWeight(float weight) { positionWeight_ = ClampWeight(weight); }

void ArmIK::SetPositionWeight(float weight) { positionWeight_ = ClampWeight(weight); }

void FieldCodec<IkEffector>::Read(IkEffector& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected {\"target\": \"node path\", \"positionWeight\": weight}");
  for (const auto& [key, value] : j.items()) {
    if (key == "target") {
      FieldCodec<Ref<SceneNode>>::Read(out.target, value, ctx);
    } else if (key == "positionWeight") {
      float weight = 0;
      FieldCodec<float>::Read(weight, value, ctx);
      out.SetPositionWeight(weight);
    } else {
      throw FieldError("unknown effector property \"" + key + "\"");
    }
  }
}

void RegisterIkComponents(ComponentRegistry& registry) {
  registry.Register<ArmIK>("ArmIK")
      .Field("target", &ArmIK::target)
      .Field("positionWeight", &ArmIK::positionWeight_)
      .Operation("SetPositionWeight", &ArmIK::SetPositionWeight);
  registry.Register<FullBodyIK>("FullBodyIK")
      .Field("leftHand", &FullBodyIK::leftHand)
      .Field("rightHand", &FullBodyIK::rightHand)
      .Field("lookAt", &FullBodyIK::lookAt);
}

}  // namespace Platform
