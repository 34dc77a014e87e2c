/*
 * Loads follower tunings from JSON and brings their users in line with them. The field codec
 * resolves an asset name to a shared FollowerConfig, with FromJson as the parser and the asset's
 * path added to parse errors. Synchronize works in the other direction, from one tuning to the
 * followers that hold it.
 */
#include "characters/follower_config.h"

#include "engine/core/engine.h"

void FollowerConfig::Synchronize() const {
  for (User* follower : Platform::Engine::Current().FindComponents<User>())
    if (follower->Tuning() == this) follower->ApplyTransform();
}

std::shared_ptr<FollowerConfig> FollowerConfig::FromJson(const nlohmann::json& j, Platform::LoadContext& ctx) {
  if (!j.is_object()) throw Platform::FieldError("a follower tuning is a JSON object");
  // Parsing starts from the defaults, so a key absent from the JSON keeps its default value.
  auto config = std::make_shared<FollowerConfig>();
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    auto vector = [&](Platform::Vector3& field) { Platform::FieldCodec<Platform::Vector3>::Read(field, value, ctx); };
    // Rates are fractions of the gap closed per second: a negative one has no meaning.
    auto rate = [&](Platform::Vector3& field) {
      // The value is read before it is checked; a negative component throws with the key in front
      // of the reason, and the half-filled config is dropped.
      vector(field);
      if (std::string reason = Platform::AtLeast(0).Check(field); !reason.empty())
        throw Platform::FieldError(key + ": " + reason);
    };
    auto flag = [&](bool& field) { Platform::FieldCodec<bool>::Read(field, value, ctx); };
    if (key == "movementSpeed")
      rate(config->movementSpeed);
    else if (key == "positionOffset")
      vector(config->positionOffset);
    else if (key == "movementIsRelative")
      flag(config->movementIsRelative);
    else if (key == "multiplyByDistance")
      flag(config->multiplyByDistance);
    else if (key == "rotationSpeed")
      rate(config->rotationSpeed);
    else if (key == "rotationOffset")
      vector(config->rotationOffset);
    else if (key == "rotationIsRelative")
      flag(config->rotationIsRelative);
    else if (key == "dynamicSpeed")
      Platform::FieldCodec<float>::Read(config->dynamicSpeed, value, ctx);
    else if (key == "transformLocally")
      flag(config->transformLocally);
    else
      throw Platform::FieldError("a follower tuning has no setting \"" + key + "\"");
  }
  return config;
}

void Platform::FieldCodec<std::shared_ptr<FollowerConfig>>::Read(std::shared_ptr<FollowerConfig>& out,
                                                                 const nlohmann::json& j, Platform::LoadContext& ctx) {
  // Null is accepted and clears the field, leaving it without a tuning.
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw Platform::FieldError("expected the name of a followers/ asset");
  out = ctx.content().SharedAsset<FollowerConfig>(
      "followers", j.get<std::string>(), [&ctx, name = j.get<std::string>()](const nlohmann::json& asset) {
        // FromJson does not know which asset it reads, so the path is put in front here: a bad key
        // in an asset named a reports "followers/a.json: a follower tuning has no setting ...".
        try {
          return FollowerConfig::FromJson(asset, ctx);
        } catch (const Platform::FieldError& e) {
          throw Platform::FieldError("followers/" + name + ".json: " + e.what());
        }
      });
}
