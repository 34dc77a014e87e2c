#pragma once
#include <memory>

#include "engine/core/content.h"
#include "engine/core/math_types.h"

// Shared tuning of camera and object followers: a content asset (content/followers/<name>.json) that several
// followers can use at once.
class FollowerConfig {
 public:
  // Movement
  Platform::Vector3 movementSpeed{0, 0, 0};   // per-axis follow rate, fraction of the gap per second
  Platform::Vector3 positionOffset{0, 0, 0};  // where to sit relative to the follow target
  bool movementIsRelative = false;            // turn the offset with the follow target
  bool multiplyByDistance = false;            // speed up with the squared distance to the goal
  // Rotation
  Platform::Vector3 rotationSpeed{0, 0, 0};   // per-Euler-axis turn rate, fraction of the angle gap per second
  Platform::Vector3 rotationOffset{0, 0, 0};  // the point looked at, relative to the look-at target
  bool rotationIsRelative = false;            // turn the look-at offset with the look-at target
  float dynamicSpeed = 1;                     // per-update smoothing of a follower's own offsets, 0..1
  bool transformLocally = false;              // move in the parent's space when the follower has a parent

  // A follower as its tuning sees it.
  class User {
   public:
    virtual const FollowerConfig* Tuning() const = 0;
    // Snaps to the goal at once.
    virtual void ApplyTransform() = 0;

   protected:
    ~User() = default;
  };
  // Snaps every follower of the current engine that uses this tuning to its goal.
  void Synchronize() const;
  // Reads a tuning from its asset JSON; unknown keys and wrong types throw Platform::FieldError.
  static std::shared_ptr<FollowerConfig> FromJson(const nlohmann::json& j, Platform::LoadContext& ctx);
};

// A follower's "config" field names a followers/ asset; every field naming it shares one object.
template <>
struct Platform::FieldCodec<std::shared_ptr<FollowerConfig>> {
  static void Read(std::shared_ptr<FollowerConfig>& out, const nlohmann::json& j, Platform::LoadContext& ctx);
};
