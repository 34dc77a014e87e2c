/*
 * Turns the stored level number into the level's parameters once, before the first frame; until
 * then the getters return zero.
 */
#include "flow/difficulty.h"

#include <fmt/format.h>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "flow/difficulty_curve.h"
#include "flow/loader.h"

Platform::Ref<Difficulty> Difficulty::manager;

void Difficulty::BeforeFirstFrame() {
  const float level = static_cast<float>(Loader::LevelNumber());
  // Level 10, for example, gives capacity 3, 3 slots, target 10 and an oven timer of 2.7.
  const DifficultyCurve::Values v = DifficultyCurve::For(level);
  ovenCapacity_ = v.ovenCapacity;
  slotCount_ = v.slotCount;
  targetPizza_ = v.targetPizza;
  ovenTimer_ = v.ovenTimer;
  matchProb_ = v.matchProb;
  Platform::Log::Info(fmt::format("Setting difficulty for: {0}", Platform::FormatNumber(level)));
  Platform::Log::Info(fmt::format("matchProb: {0}", Platform::FormatNumber(matchProb_)));
}
