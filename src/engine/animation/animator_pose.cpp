// Lays the animator's clips over the rest pose and writes the channels they key.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rotation.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"

namespace Platform {

void Animator::Lay(int clip, float time, float w) {
  const AnimationClip& c = clips_.list[static_cast<size_t>(clip)];
  const std::vector<int>& slotOfTrack = trackSlots_[static_cast<size_t>(clip)];
  for (size_t t = 0; t < c.tracks.size(); ++t) {
    if (slotOfTrack[t] < 0) continue;
    Slot& slot = slots_[static_cast<size_t>(slotOfTrack[t])];
    const ClipTrack& track = c.tracks[t];
    if (!track.position.empty()) {
      const Vector3 v = SampleKeys(track.position, time);
      slot.position = w >= 1 ? v : glm::mix(slot.position, v, w);
    }
    if (!track.rotation.empty()) {
      const Quaternion q = SampleKeys(track.rotation, time);
      slot.rotation = w >= 1 ? q : Slerp(slot.rotation, q, w);
    }
    if (!track.scale.empty()) {
      const Vector3 v = SampleKeys(track.scale, time);
      slot.scale = w >= 1 ? v : glm::mix(slot.scale, v, w);
    }
  }
}

void Animator::Pose() {
  const bool anyMotion = std::any_of(motionWeights_.begin(), motionWeights_.end(), [](float w) { return w > 0; });
  const bool anyOverride = std::any_of(overrideWeights_.begin(), overrideWeights_.end(), [](float w) { return w > 0; });
  // With nothing showing, the nodes are left as they are.
  if (slots_.empty() || (!anyMotion && !anyOverride && playedWeight_ <= 0)) return;
  for (Slot& slot : slots_) slot.Reset();
  // Locomotion: the weighted mean of the motions; a channel a motion does not key counts as rest pose in its share.
  for (size_t m = 0; m < motionHeads_.size(); ++m) {
    const float w = motionWeights_[m];
    const int clip = motionHeads_[m].clip;
    if (w <= 0 || clip < 0) continue;
    const AnimationClip& c = clips_.list[static_cast<size_t>(clip)];
    const std::vector<int>& slotOfTrack = trackSlots_[static_cast<size_t>(clip)];
    for (size_t t = 0; t < c.tracks.size(); ++t)
      if (slotOfTrack[t] >= 0) slots_[static_cast<size_t>(slotOfTrack[t])].Add(c.tracks[t], motionHeads_[m].time, w);
  }
  for (Slot& slot : slots_) slot.Settle();
  for (size_t k = 0; k < overrideHeads_.size(); ++k)
    if (overrideWeights_[k] > 0 && overrideHeads_[k].clip >= 0)
      Lay(overrideHeads_[k].clip, overrideHeads_[k].time, overrideWeights_[k]);
  if (playedWeight_ > 0 && played_.clip >= 0) Lay(played_.clip, played_.time, playedWeight_);

  for (const Slot& slot : slots_) {
    SceneNode* node = slot.node.get();
    if (!node) continue;
    if (slot.keysPosition) node->SetLocalPosition(slot.position);
    if (slot.keysRotation) node->SetLocalRotation(slot.rotation);
    if (slot.keysScale) node->SetLocalScale(slot.scale);
  }
}

void Animator::Slot::Reset() {
  position = restPosition;
  rotation = restRotation;
  scale = restScale;
  sumPosition = sumScale = Vector3(0);
  sumRotation = Quaternion(0, 0, 0, 0);
  positionWeight = rotationWeight = scaleWeight = 0;
}

void Animator::Slot::Add(const ClipTrack& track, float time, float w) {
  if (!track.position.empty()) {
    sumPosition += SampleKeys(track.position, time) * w;
    positionWeight += w;
  }
  if (!track.rotation.empty()) {
    Quaternion q = SampleKeys(track.rotation, time);
    // All on the same side as the first one added, so that they do not cancel out.
    if (rotationWeight > 0 && glm::dot(q, sumRotation) < 0) q = -q;
    sumRotation = sumRotation + q * w;
    rotationWeight += w;
  }
  if (!track.scale.empty()) {
    sumScale += SampleKeys(track.scale, time) * w;
    scaleWeight += w;
  }
}

void Animator::Slot::Settle() {
  // A lone motion with the whole weight lands exactly on its keys: w * v + 0 * rest is v.
  if (positionWeight > 0) position = sumPosition + restPosition * (1 - std::min(positionWeight, 1.0f));
  if (scaleWeight > 0) scale = sumScale + restScale * (1 - std::min(scaleWeight, 1.0f));
  if (rotationWeight > 0) {
    Quaternion rest = restRotation;
    if (glm::dot(rest, sumRotation) < 0) rest = -rest;
    rotation = glm::normalize(sumRotation + rest * (1 - std::min(rotationWeight, 1.0f)));
  }
}

}  // namespace Platform
