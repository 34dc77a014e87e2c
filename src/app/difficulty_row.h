#pragma once
#include <optional>

#include "autoplay/seed_tally.h"

// What the game derives for one level number, read from the level as the game builds it.
struct DifficultyRow {
  int level = 0;
  int stations = 0;
  int counterLength = 0;   // counter segments
  float ovenInterval = 0;  // seconds between bakes
  float matchProb = 0;
  int target = 0;  // deliveries to win
  int rackCapacity = 0;
  int customers = 0;  // spawned at the start
  // With autoplay statistics: how the bot did over the seeds tried.
  std::optional<SeedTally> played;
};
